-- Production after the chamber: production tables (rail, deboning) with their hours, items and
-- orders, sales orders, entry lots (the stock units with their labels), the quarters of the halves
-- weighed at chamber opening and the deboning weighings; package PKG_QUARTEIO.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_pcp.sq_tabela_pcp;
CREATE SEQUENCE norva_pcp.sq_historico_horas_tabela_pcp;
CREATE SEQUENCE norva_pcp.sq_item_tabela_pcp;
CREATE SEQUENCE norva_pcp.sq_ordem_producao;
CREATE SEQUENCE norva_pcp.sq_parametro_lote;
CREATE SEQUENCE norva_pcp.sq_lote_entrada;
CREATE SEQUENCE norva_pcp.sq_quarteio;
CREATE SEQUENCE norva_ven.sq_ordem_venda;
CREATE SEQUENCE norva_pec.sq_pesagem_desossa;

-- A production table of a line and day: ORIGEM 'T' rail (tendal), 'D' deboning.
CREATE TABLE norva_pcp.tabela_pcp (
    id_tabela_pcp     numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_tabela_pcp'),
    codigo_empresa    numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_linha_producao numeric(10) NOT NULL REFERENCES norva_pcp.linha_producao,
    origem            varchar(1) NOT NULL CHECK (origem IN ('T', 'D')),
    data_producao     timestamp(0) NOT NULL,
    descricao         varchar(100)
);

-- Working periods of a production table; the open one (SITUACAO 'A', no end) makes it active.
CREATE TABLE norva_pcp.historico_horas_tabela_pcp (
    id_historico_horas_tabela_pcp numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_historico_horas_tabela_pcp'),
    id_tabela_pcp                 numeric(10) NOT NULL REFERENCES norva_pcp.tabela_pcp,
    situacao                      varchar(1) NOT NULL CHECK (situacao IN ('A', 'P', 'F')),
    data_inicio                   timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    data_fim                      timestamp(0),
    usuario                       varchar(128) DEFAULT session_user
);
CREATE INDEX historico_horas_tabela_pcp_tabela ON norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp);

CREATE TABLE norva_ven.ordem_venda (
    id_ordem_venda      numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_ordem_venda'),
    codigo_empresa      numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    numero              numeric(10) NOT NULL,
    id_entidade_cliente numeric(10) REFERENCES norva_ven.entidade,
    data_emissao        timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);

-- What a production table makes; an item with a sales order is made to order.
CREATE TABLE norva_pcp.item_tabela_pcp (
    id_item_tabela_pcp numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_item_tabela_pcp'),
    id_tabela_pcp      numeric(10) NOT NULL REFERENCES norva_pcp.tabela_pcp,
    sequencial_produto numeric(10) REFERENCES norva_ven.produto,
    quantidade         numeric(12,3),
    id_ordem_venda     numeric(10) REFERENCES norva_ven.ordem_venda
);
CREATE INDEX item_tabela_pcp_tabela ON norva_pcp.item_tabela_pcp (id_tabela_pcp);

CREATE TABLE norva_pcp.ordem_producao (
    id_ordem_producao  numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_ordem_producao'),
    codigo_empresa     numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_tabela_pcp      numeric(10) NOT NULL REFERENCES norva_pcp.tabela_pcp,
    sequencial_produto numeric(10) REFERENCES norva_ven.produto,
    data_producao      timestamp(0),
    quantidade         numeric(12,3)
);

-- Lot rules of a product family (validity, storage).
CREATE TABLE norva_pcp.parametro_lote (
    id_parametro_lote numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_parametro_lote'),
    codigo_empresa    numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    descricao         varchar(60) NOT NULL,
    dias_validade     numeric(4),
    temperatura       varchar(30)
);

-- An entry lot: one labelled unit of stock. ORIGEM: 'H' quarter made at chamber opening, 'G' hook
-- room, 'E' shipping, 'R' product reception. EXPEDIDO = 1 once shipped; CANCELADO = 1 once consumed
-- at deboning or cancelled.
CREATE TABLE norva_pcp.lote_entrada (
    id_lote_entrada          numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_lote_entrada'),
    codigo_empresa           numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    numero_lote              varchar(30),
    sequencial_produto       numeric(10) REFERENCES norva_ven.produto,
    id_parametro_lote        numeric(10) REFERENCES norva_pcp.parametro_lote,
    id_tabela_pcp            numeric(10) REFERENCES norva_pcp.tabela_pcp,
    origem                   varchar(1) NOT NULL DEFAULT 'H',
    data_producao            timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    data_validade            timestamp(0),
    quantidade               numeric(12,3) NOT NULL DEFAULT 1,
    peso_bruto               numeric(12,3),
    peso_liquido             numeric(12,3),
    tara_total               numeric(12,3),
    id_registro_abate        numeric(10) REFERENCES norva_pec.registro_abate,
    banda                    numeric(1),
    peca                     numeric(1),
    id_endereco_almoxarifado numeric(10) REFERENCES norva_mat.endereco_almoxarifado,
    id_gancheira             numeric(10),
    id_item_pedido_lote      numeric(10),
    expedido                 numeric(1) NOT NULL DEFAULT 0 CHECK (expedido IN (0, 1)),
    data_expedicao           timestamp(0),
    cancelado                numeric(1) NOT NULL DEFAULT 0 CHECK (cancelado IN (0, 1)),
    data_cancelamento        timestamp(0),
    usuario_criacao          varchar(128) NOT NULL DEFAULT session_user,
    data_criacao             timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX lote_entrada_registro ON norva_pcp.lote_entrada (id_registro_abate, banda);

-- The quarters of a half: PECA 1 hindquarter ("Traseiro"), 2 plate ("Ponta De Agulha"), 3
-- forequarter ("Dianteiro"), each with its entry lot. A reversed quarter keeps its row, dated.
CREATE TABLE norva_pcp.quarteio (
    id_quarteio                  numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_quarteio'),
    id_registro_abate            numeric(10) NOT NULL REFERENCES norva_pec.registro_abate,
    banda                        numeric(1) NOT NULL CHECK (banda IN (1, 2)),
    peca                         numeric(1) NOT NULL CHECK (peca IN (1, 2, 3)),
    origem                       varchar(1) NOT NULL DEFAULT 'H',
    id_hist_abertura_camara_item numeric(12) REFERENCES norva_pec.historico_abertura_camara_item,
    id_lote_entrada              numeric(12) REFERENCES norva_pcp.lote_entrada,
    sequencial_produto           numeric(10) REFERENCES norva_ven.produto,
    id_tabela_pcp                numeric(10) REFERENCES norva_pcp.tabela_pcp,
    peso_bruto                   numeric(12,3),
    tara                         numeric(12,3),
    peso_liquido                 numeric(12,3),
    usuario_criacao              varchar(128) NOT NULL DEFAULT session_user,
    data_criacao                 timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    data_estorno                 timestamp(0),
    usuario_estorno              varchar(128)
);
CREATE INDEX quarteio_registro ON norva_pcp.quarteio (id_registro_abate, banda);
CREATE INDEX quarteio_item ON norva_pcp.quarteio (id_hist_abertura_camara_item);
CREATE INDEX quarteio_usuario ON norva_pcp.quarteio (usuario_criacao, id_quarteio);
-- One set of quarters per weighed half: a second weighing of a half not reversed cannot be written,
-- whatever two stations do at the same moment.
CREATE UNIQUE INDEX quarteio_peca_ativa ON norva_pcp.quarteio (id_registro_abate, banda, peca) WHERE data_estorno IS NULL;

-- A lot read at the deboning, under a production order.
CREATE TABLE norva_pec.pesagem_desossa (
    id_pesagem_desossa numeric(12) PRIMARY KEY DEFAULT nextval('norva_pec.sq_pesagem_desossa'),
    codigo_empresa     numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_lote_entrada    numeric(12) NOT NULL REFERENCES norva_pcp.lote_entrada,
    id_ordem_producao  numeric(10) REFERENCES norva_pcp.ordem_producao,
    peso               numeric(12,3),
    usuario            varchar(128) DEFAULT session_user,
    data_pesagem       timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX pesagem_desossa_lote ON norva_pec.pesagem_desossa (id_lote_entrada);

CREATE SCHEMA IF NOT EXISTS pkg_quarteio;

-- The standing chamber-opening quarters of a half given up: their lots cancelled and the quarters
-- dated as reversed. Refused while one of them has left the chamber's stock (shipped, or read at the
-- deboning).
CREATE OR REPLACE FUNCTION pkg_quarteio.desfaz_quartos_meia(p_id_registro_abate numeric, p_banda numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM norva_pcp.quarteio q JOIN norva_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada
                WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
                  AND q.data_estorno IS NULL AND l.expedido = 1) THEN
        RAISE EXCEPTION 'Operação não permitida! Carcaça já foi Expedida!';
    END IF;
    IF EXISTS (SELECT 1 FROM norva_pcp.quarteio q JOIN norva_pec.pesagem_desossa pd ON pd.id_lote_entrada = q.id_lote_entrada
                WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
                  AND q.data_estorno IS NULL) THEN
        RAISE EXCEPTION 'Não é possível fazer o estorno, pois a etiqueta já foi lida na Desossa!';
    END IF;
    UPDATE norva_pcp.lote_entrada l
       SET cancelado = 1, data_cancelamento = localtimestamp(0)
      FROM norva_pcp.quarteio q
     WHERE q.id_lote_entrada = l.id_lote_entrada
       AND q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
       AND q.origem = 'H' AND q.data_estorno IS NULL;
    UPDATE norva_pcp.quarteio q
       SET data_estorno = localtimestamp(0), usuario_estorno = session_user
     WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
       AND q.origem = 'H' AND q.data_estorno IS NULL;
END
$$;

-- The chilled weighing of a half at chamber opening: the item gets its weights and the half is cut
-- into its quarters, each one an entry lot of the rail production table written on the item. The
-- net weight is shared by the company's percentages; the last piece takes what rounding left.
CREATE OR REPLACE FUNCTION pkg_quarteio.gera_quarteio_aut_abert_camara(
    p_id_hist_abertura_camara_item numeric, p_peso_bruto numeric, p_peso_liquido numeric,
    p_tara numeric, p_id_registro_abate numeric, p_banda numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_item      norva_pec.historico_abertura_camara_item%ROWTYPE;
    v_registro  norva_pec.registro_abate%ROWTYPE;
    v_par       norva_pcp.parametros%ROWTYPE;
    v_peca      record;
    v_restante  numeric := p_peso_liquido;
    v_peso      numeric;
    v_lote      numeric;
BEGIN
    SELECT * INTO v_item
      FROM norva_pec.historico_abertura_camara_item
     WHERE id_hist_abertura_camara_item = p_id_hist_abertura_camara_item
       FOR UPDATE;
    IF NOT FOUND OR v_item.id_registro_abate <> p_id_registro_abate OR v_item.banda <> p_banda THEN
        RAISE EXCEPTION 'Meia carcaça % banda % não pertence ao item %!',
            p_id_registro_abate, p_banda, p_id_hist_abertura_camara_item;
    END IF;
    IF COALESCE(p_peso_liquido, 0) <= 0 THEN
        RAISE EXCEPTION 'É Necessário Informar o Peso!';
    END IF;
    IF EXISTS (SELECT 1 FROM norva_pcp.quarteio q
                WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
                  AND q.data_estorno IS NULL) THEN
        -- Only a half written off by hand (the item's weighing type, as the caller just wrote it in
        -- this transaction) may be written off again: the earlier write-off's quarters give way to
        -- the new ones, unless one of them already left the chamber's stock.
        IF v_item.tipo_pesagem IS DISTINCT FROM 'M' THEN
            RAISE EXCEPTION 'Carcaça já Pesada, É necessário Fazer o estorno da Mesma!';
        END IF;
        PERFORM pkg_quarteio.desfaz_quartos_meia(p_id_registro_abate, p_banda);
    END IF;

    SELECT * INTO v_registro FROM norva_pec.registro_abate WHERE id_registro_abate = p_id_registro_abate;
    SELECT * INTO v_par FROM norva_pcp.parametros WHERE codigo_empresa = v_registro.codigo_empresa;
    IF v_par.sequencial_produto_traseiro IS NULL OR v_par.sequencial_produto_ponta_agulha IS NULL
       OR v_par.sequencial_produto_dianteiro IS NULL THEN
        RAISE EXCEPTION 'Produtos do quarteio não parametrizados para a empresa %!', v_registro.codigo_empresa;
    END IF;

    FOR v_peca IN
        SELECT * FROM (VALUES (1, v_par.sequencial_produto_traseiro, v_par.percentual_traseiro),
                              (2, v_par.sequencial_produto_ponta_agulha, v_par.percentual_ponta_agulha),
                              (3, v_par.sequencial_produto_dianteiro, v_par.percentual_dianteiro)) p (peca, produto, percentual)
         ORDER BY peca
    LOOP
        v_peso := CASE WHEN v_peca.peca = 3 THEN v_restante
                       ELSE round(p_peso_liquido * COALESCE(v_peca.percentual, 0) / 100, 3) END;
        v_restante := v_restante - v_peso;
        INSERT INTO norva_pcp.lote_entrada
               (codigo_empresa, numero_lote, sequencial_produto, id_tabela_pcp, origem, quantidade,
                peso_bruto, peso_liquido, tara_total, id_registro_abate, banda, peca)
        VALUES (v_registro.codigo_empresa, to_char(v_registro.data_abate, 'YYMMDD'), v_peca.produto,
                v_item.id_tabela_pcp_tendal, 'H', 1, v_peso, v_peso, 0, p_id_registro_abate, p_banda, v_peca.peca)
        RETURNING id_lote_entrada INTO v_lote;
        INSERT INTO norva_pcp.quarteio
               (id_registro_abate, banda, peca, origem, id_hist_abertura_camara_item, id_lote_entrada,
                sequencial_produto, id_tabela_pcp, peso_bruto, tara, peso_liquido)
        VALUES (p_id_registro_abate, p_banda, v_peca.peca, 'H', p_id_hist_abertura_camara_item, v_lote,
                v_peca.produto, v_item.id_tabela_pcp_tendal, v_peso, 0, v_peso);
    END LOOP;

    UPDATE norva_pec.historico_abertura_camara_item
       SET peso_bruto = p_peso_bruto,
           tara = p_tara,
           peso_liquido = p_peso_liquido,
           data_pesagem = localtimestamp(0),
           tipo_pesagem = COALESCE(tipo_pesagem, 'B')
     WHERE id_hist_abertura_camara_item = p_id_hist_abertura_camara_item;
END
$$;

-- Undoes the chamber-opening weighing of a half: its quarters are dated as reversed, their lots
-- cancelled and the item's weighing cleared. Lots already shipped or read at the deboning stay.
CREATE OR REPLACE FUNCTION pkg_quarteio.estorna_quart_aut_abert_camara(p_id_registro_abate numeric, p_banda numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM 1 FROM norva_pcp.quarteio q
     WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
       AND q.origem = 'H' AND q.data_estorno IS NULL
       FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Não existe pesagem a estornar para a carcaça % banda %!', p_id_registro_abate, p_banda;
    END IF;
    UPDATE norva_pec.historico_abertura_camara_item i
       SET peso_bruto = NULL, tara = NULL, peso_liquido = NULL, data_pesagem = NULL,
           id_tabela_pcp_tendal = NULL, usuario_pesagem = NULL, tipo_pesagem = NULL, nome_terminal = NULL
     WHERE i.id_hist_abertura_camara_item IN (
               SELECT q.id_hist_abertura_camara_item FROM norva_pcp.quarteio q
                WHERE q.id_registro_abate = p_id_registro_abate AND q.banda = p_banda
                  AND q.origem = 'H' AND q.data_estorno IS NULL);
    PERFORM pkg_quarteio.desfaz_quartos_meia(p_id_registro_abate, p_banda);
END
$$;
