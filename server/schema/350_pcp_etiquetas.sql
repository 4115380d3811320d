-- Production labels: box numbering, the production lot a label writes and its companions (second
-- copies, slaughter-lot shares, automatic production, shelves, internal labels, the lot's stock
-- account), the record of deleted lots, traced product receptions, the records and fields of
-- old-style layouts; packages PKG_CONTA_CORRENTE_LOTE and PKG_LOTE_ENTRADA.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_pcp.sq_numero_caixa;
CREATE SEQUENCE norva_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE norva_pcp.sq_producao_automatica;
CREATE SEQUENCE norva_pcp.sq_motivo_segunda_via;
CREATE SEQUENCE norva_pcp.sq_segunda_via;
CREATE SEQUENCE norva_pcp.sq_prateleira;
CREATE SEQUENCE norva_pcp.sq_item_prateleira;
CREATE SEQUENCE norva_pcp.sq_etiqueta_interna;
CREATE SEQUENCE norva_pcp.sq_conta_corrente_lote;
CREATE SEQUENCE norva_pcp.sq_lote_entrada_excluido;
CREATE SEQUENCE norva_pcp.sq_recepcao_item_rastreado;
CREATE SEQUENCE norva_ven.sq_recepcao_produto;
CREATE SEQUENCE norva_ven.sq_layout_exp_registro;
CREATE SEQUENCE norva_ven.sq_layout_exp_campo;
CREATE SEQUENCE norva_mat.sq_material;

-- Station: the resolution of its label printer ('1' 203 dpi, '2' 300 dpi, '3' 600 dpi), which picks the
-- template of a new-style layout.
ALTER TABLE norva_pcp.parametro_balanca
    ADD COLUMN resolucao_impressora_zebra varchar(1) DEFAULT '1'
        CONSTRAINT parametro_balanca_resolucao CHECK (resolucao_impressora_zebra IN ('1', '2', '3'));

-- Slaughter records: whether the carcass's labels were printed, and who printed a second copy.
ALTER TABLE norva_pec.registro_abate
    ADD COLUMN imprimiu            numeric(1) DEFAULT 0 CHECK (imprimiu IN (0, 1)),
    ADD COLUMN segunda_via         numeric(1) DEFAULT 0 CHECK (segunda_via IN (0, 1)),
    ADD COLUMN usuario_segunda_via varchar(128);

-- Materials of the stores; a product's material gives the warehouse of its lots when a lot has none.
CREATE TABLE norva_mat.material (
    id_material         numeric(10) PRIMARY KEY DEFAULT nextval('norva_mat.sq_material'),
    descricao           varchar(100) NOT NULL,
    codigo_almoxarifado numeric(4)
);

ALTER TABLE norva_ven.produto
    ADD COLUMN id_material numeric(10) REFERENCES norva_mat.material,
    -- the unit under the name the traced-reception queries read
    ADD COLUMN codigo_unidade_medida varchar(5) GENERATED ALWAYS AS (unidade) STORED;

-- Numbering of the boxes of a company: FORMATO_NUMERO_CAIXA is a number pattern ("00000000" when
-- empty); IMPRIME_EMPRESA = 1 appends the line's factory code in three digits.
CREATE TABLE norva_pcp.parametro_numero_etiqueta (
    codigo_empresa       numeric(4) PRIMARY KEY REFERENCES norva_fis.empresa,
    formato_numero_caixa varchar(30),
    imprime_empresa      numeric(1) NOT NULL DEFAULT 0 CHECK (imprime_empresa IN (0, 1))
);

-- Receptions of product from outside and their traced items; produced lots point back at the item
-- they were made from (LOTE_ENTRADA.ID_RASTREIO_ORIGEM).
CREATE TABLE norva_ven.recepcao_produto (
    id_recepcao_produto    numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_recepcao_produto'),
    codigo_empresa         numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    data_recepcao          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    id_entidade_fornecedor numeric(10) REFERENCES norva_ven.entidade,
    numero_nota_fiscal     numeric(10),
    tipo_certificado       varchar(10),
    certificado_sanitario  varchar(30)
);

CREATE TABLE norva_pcp.recepcao_item_rastreado (
    id_recepcao_item_rastreado numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_recepcao_item_rastreado'),
    id_recepcao_produto        numeric(10) NOT NULL REFERENCES norva_ven.recepcao_produto,
    sequencial_produto         numeric(10) NOT NULL REFERENCES norva_ven.produto,
    sif                        varchar(10),
    tipo_documento             varchar(10),
    numero_documento           varchar(30),
    data_producao              timestamp(0),
    data_validade              timestamp(0),
    lote                       varchar(30),
    peso                       numeric(12,3),
    ignorar_recepcao           numeric(1) NOT NULL DEFAULT 0 CHECK (ignorar_recepcao IN (0, 1))
);
CREATE INDEX recepcao_item_rastreado_recepcao ON norva_pcp.recepcao_item_rastreado (id_recepcao_produto);

-- The production lot of a label (one box). PESO is the box's net weight; PRODUCAO = 1 for lots of the
-- label engine; REPROCESSAMENTO = 1 on a lot that was reprocessed into another (with CANCELADO = 1);
-- SEGUNDA_VIA = 1 while a second copy of its label is printed. A lot made from a reception item is a
-- received lot when ID_ITEM_RECEPCAO_PRODUTO is set, a produced one otherwise.
ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN numero_caixa              varchar(30),
    ADD COLUMN peso                      numeric(12,3),
    ADD COLUMN tipo_movimento            numeric(4),
    ADD COLUMN especie_movimento         varchar(5),
    ADD COLUMN tipo_embalagem            numeric(4),
    ADD COLUMN reimpressao               numeric(1) DEFAULT 0,
    ADD COLUMN producao                  numeric(1) DEFAULT 0,
    ADD COLUMN reprocessamento           numeric(1) NOT NULL DEFAULT 0 CHECK (reprocessamento IN (0, 1)),
    ADD COLUMN tara_embalagem            numeric(12,3),
    ADD COLUMN tara_caixa                numeric(12,3),
    ADD COLUMN id_idioma                 numeric(4),
    ADD COLUMN id_item_tabela_pcp        numeric(10) REFERENCES norva_pcp.item_tabela_pcp,
    ADD COLUMN data_impressa             timestamp(0),
    ADD COLUMN data_abate                timestamp(0),
    ADD COLUMN id_lote_anterior          numeric(12),
    ADD COLUMN data_congelamento         timestamp(0),
    ADD COLUMN sexo                      varchar(1),
    ADD COLUMN codigo_sif                varchar(10),
    ADD COLUMN id_local_producao         numeric(10),
    ADD COLUMN id_linha_producao         numeric(10) REFERENCES norva_pcp.linha_producao,
    ADD COLUMN id_ordem_venda            numeric(10) REFERENCES norva_ven.ordem_venda,
    ADD COLUMN sequencial_pedido         numeric(10),
    ADD COLUMN id_pallet                 numeric(12),
    ADD COLUMN nome_terminal             varchar(60),
    ADD COLUMN peso_padrao_real          numeric(12,3),
    ADD COLUMN id_processo               numeric(10),
    ADD COLUMN agruparprocesso           varchar(10),
    ADD COLUMN utiliza_processo_producao numeric(1) DEFAULT 0,
    ADD COLUMN qtde_vara                 numeric(6),
    ADD COLUMN id_recipiente_industrial  numeric(10),
    ADD COLUMN tara_total_vara           numeric(12,3),
    ADD COLUMN peso_recipiente           numeric(12,3),
    ADD COLUMN id_recepcao_origem        numeric(10) REFERENCES norva_ven.recepcao_produto,
    ADD COLUMN id_rastreio_origem        numeric(10) REFERENCES norva_pcp.recepcao_item_rastreado,
    ADD COLUMN id_item_recepcao_produto  numeric(10),
    ADD COLUMN id_item_lote_devolucao    numeric(10),
    ADD COLUMN segunda_via               numeric(1) DEFAULT 0,
    ADD COLUMN codigo_almoxarifado       numeric(4);
CREATE INDEX lote_entrada_numero_caixa ON norva_pcp.lote_entrada (numero_caixa);
CREATE INDEX lote_entrada_rastreio_origem ON norva_pcp.lote_entrada (id_rastreio_origem);

-- The label engine writes its lots without a company: the lot belongs to its line's company, else to
-- the session's.
CREATE OR REPLACE FUNCTION norva_pcp.tg_lote_entrada_empresa()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF NEW.codigo_empresa IS NULL THEN
        NEW.codigo_empresa := coalesce((SELECT l.codigo_empresa FROM norva_pcp.linha_producao l
                                         WHERE l.id_linha_producao = NEW.id_linha_producao),
                                       pkg_norva.get_empresa());
    END IF;
    RETURN NEW;
END
$$;

CREATE TRIGGER tg_lote_entrada_empresa
    BEFORE INSERT ON norva_pcp.lote_entrada
    FOR EACH ROW
    EXECUTE FUNCTION norva_pcp.tg_lote_entrada_empresa();

-- Second copies of a box label: why and where each was printed.
CREATE TABLE norva_pcp.motivo_segunda_via (
    id_motivo_segunda_via numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_motivo_segunda_via'),
    descricao             varchar(60) NOT NULL,
    ativo                 numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

CREATE TABLE norva_pcp.segunda_via (
    id_segunda_via        numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_segunda_via'),
    id_lote_entrada       numeric(12) REFERENCES norva_pcp.lote_entrada,
    id_motivo_segunda_via numeric(10) REFERENCES norva_pcp.motivo_segunda_via,
    estacao               varchar(60),
    usuario               varchar(128) NOT NULL DEFAULT session_user,
    data                  timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX segunda_via_lote ON norva_pcp.segunda_via (id_lote_entrada);

-- The pieces of a box counted against the slaughter lots they came from.
CREATE TABLE norva_pcp.lote_entrada_lote_abate (
    id_lote_entrada_lote_abate numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_lote_entrada_lote_abate'),
    id_lote_entrada            numeric(12) NOT NULL REFERENCES norva_pcp.lote_entrada ON DELETE CASCADE,
    id_lote_abate              numeric(10) NOT NULL REFERENCES norva_pec.lote_abate,
    quantidade_peca            numeric(6) NOT NULL DEFAULT 0,
    UNIQUE (id_lote_entrada, id_lote_abate)
);

-- Boxes made from a PLC's pre-label reading: the reading, and the lot it became (or why not).
CREATE TABLE norva_pcp.producao_automatica (
    id_producao_automatica numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_producao_automatica'),
    id_linha_producao      numeric(10) REFERENCES norva_pcp.linha_producao,
    id_pre_etiqueta        numeric(12),
    id_lote_entrada        numeric(12) REFERENCES norva_pcp.lote_entrada ON DELETE SET NULL,
    data_producao          timestamp(0),
    data_criacao           timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    usuario_criacao        varchar(128) NOT NULL DEFAULT session_user,
    string_plc             varchar(200),
    mensagem_erro          varchar(4000),
    id_tabela_pcp          numeric(10) REFERENCES norva_pcp.tabela_pcp,
    origem_automatica      numeric(1) NOT NULL DEFAULT 0 CHECK (origem_automatica IN (0, 1))
);
CREATE INDEX producao_automatica_lote ON norva_pcp.producao_automatica (id_lote_entrada);

-- Shelves of the finished-goods store and their positions, in ORDEM. A shelf reserved for a product
-- has SEQUENCIAL_PRODUTO; loose shelves have none. A position holds at most one box.
CREATE TABLE norva_pcp.prateleira (
    id_prateleira      numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_prateleira'),
    codigo_empresa     numeric(4) REFERENCES norva_fis.empresa,
    numero_prateleira  numeric(6) NOT NULL,
    corredor           numeric(4) NOT NULL,
    sequencial_produto numeric(10) REFERENCES norva_ven.produto,
    UNIQUE (corredor, numero_prateleira)
);

CREATE TABLE norva_pcp.item_prateleira (
    id_item_prateleira numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_item_prateleira'),
    id_prateleira      numeric(10) NOT NULL REFERENCES norva_pcp.prateleira ON DELETE CASCADE,
    ordem              numeric(6) NOT NULL,
    id_lote_entrada    numeric(12) UNIQUE REFERENCES norva_pcp.lote_entrada ON DELETE SET NULL,
    UNIQUE (id_prateleira, ordem)
);

-- Internal labels (of the pieces inside a box), linked to the box's lot once the box is labelled.
CREATE TABLE norva_pcp.etiqueta_interna (
    id_etiqueta_interna numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_etiqueta_interna'),
    id_lote_entrada     numeric(12) REFERENCES norva_pcp.lote_entrada ON DELETE SET NULL,
    sequencial_produto  numeric(10) REFERENCES norva_ven.produto,
    codigo_barra        varchar(60),
    peso                numeric(12,3),
    nome_terminal       varchar(60),
    usuario_criacao     varchar(128) NOT NULL DEFAULT session_user,
    data_criacao        timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX etiqueta_interna_lote ON norva_pcp.etiqueta_interna (id_lote_entrada);

-- The stock account of a lot: one row per movement, ENTRADA_SAIDA 'E' in or 'S' out, with the lot's
-- weight balance after it. The document columns name what caused the movement.
CREATE TABLE norva_pcp.conta_corrente_lote (
    id_conta_corrente_lote numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_conta_corrente_lote'),
    id_lote_entrada        numeric(12) NOT NULL REFERENCES norva_pcp.lote_entrada,
    id_nota_fiscal         numeric(12),
    id_item_nota_fiscal    numeric(12),
    id_requisicao          numeric(12),
    id_item_requisicao     numeric(12),
    id_ordem_producao      numeric(10),
    sequencial_produto     numeric(10) REFERENCES norva_ven.produto,
    codigo_almoxarifado    numeric(4),
    numero_caixa           varchar(30),
    data_movimento         timestamp(0),
    peso                   numeric(12,3) NOT NULL,
    id_lote_entrada_origem numeric(12),
    tipo_movimento         numeric(4),
    especie_movimento      varchar(5),
    observacao             varchar(2000),
    entrada_saida          varchar(1) NOT NULL CHECK (entrada_saida IN ('E', 'S')),
    atualiza_estoque       numeric(1) NOT NULL DEFAULT 0 CHECK (atualiza_estoque IN (0, 1)),
    saldo_peso             numeric(12,3) NOT NULL,
    usuario_criacao        varchar(128) NOT NULL DEFAULT session_user,
    data_criacao           timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX conta_corrente_lote_lote ON norva_pcp.conta_corrente_lote (id_lote_entrada, id_conta_corrente_lote);

CREATE SCHEMA IF NOT EXISTS pkg_conta_corrente_lote;

-- Records one movement of a lot. The lot is locked first, so that two movements of one lot written at
-- once each see the other's balance.
CREATE OR REPLACE FUNCTION pkg_conta_corrente_lote.incluir(
    p_id_lote_entrada        numeric,
    p_id_nota_fiscal         numeric,
    p_id_item_nota_fiscal    numeric,
    p_id_requisicao          numeric,
    p_id_item_requisicao     numeric,
    p_id_ordem_producao      numeric,
    p_sequencial_produto     numeric,
    p_codigo_almoxarifado    numeric,
    p_numero_caixa           text,
    p_data_movimento         timestamp,
    p_peso                   numeric,
    p_id_lote_entrada_origem numeric,
    p_tipo_movimento         numeric,
    p_especie_movimento      text,
    p_observacao             text,
    p_entrada_saida          text,
    p_atualiza_estoque       numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_saldo numeric;
BEGIN
    IF p_entrada_saida IS NULL OR upper(p_entrada_saida) NOT IN ('E', 'S') THEN
        PERFORM compat.raise_application_error(-20001,
            'Tipo de movimento da conta corrente do lote inválido (' || coalesce(p_entrada_saida, 'nulo')
            || '). Informe E (entrada) ou S (saída).');
    END IF;
    IF p_peso IS NULL THEN
        PERFORM compat.raise_application_error(-20002, 'Peso do movimento da conta corrente do lote não informado.');
    END IF;
    PERFORM 1 FROM norva_pcp.lote_entrada l WHERE l.id_lote_entrada = p_id_lote_entrada FOR UPDATE;
    IF NOT FOUND THEN
        PERFORM compat.raise_application_error(-20003,
            'Lote de entrada (' || coalesce(p_id_lote_entrada::text, 'nulo') || ') não localizado.');
    END IF;
    SELECT c.saldo_peso INTO v_saldo
      FROM norva_pcp.conta_corrente_lote c
     WHERE c.id_lote_entrada = p_id_lote_entrada
     ORDER BY c.id_conta_corrente_lote DESC
     LIMIT 1;
    v_saldo := coalesce(v_saldo, 0) + CASE upper(p_entrada_saida) WHEN 'E' THEN p_peso ELSE -p_peso END;
    INSERT INTO norva_pcp.conta_corrente_lote
           (id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_requisicao, id_item_requisicao,
            id_ordem_producao, sequencial_produto, codigo_almoxarifado, numero_caixa, data_movimento, peso,
            id_lote_entrada_origem, tipo_movimento, especie_movimento, observacao, entrada_saida,
            atualiza_estoque, saldo_peso)
    VALUES (p_id_lote_entrada, p_id_nota_fiscal, p_id_item_nota_fiscal, p_id_requisicao, p_id_item_requisicao,
            p_id_ordem_producao, p_sequencial_produto, p_codigo_almoxarifado, p_numero_caixa, p_data_movimento,
            p_peso, p_id_lote_entrada_origem, p_tipo_movimento, p_especie_movimento, p_observacao,
            upper(p_entrada_saida), coalesce(p_atualiza_estoque, 0), v_saldo);
END
$$;

-- Every deleted lot, with the reason when a label that could not be printed was undone.
CREATE TABLE norva_pcp.lote_entrada_excluido (
    id_lote_entrada_excluido numeric(12) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_lote_entrada_excluido'),
    id_lote_entrada          numeric(12) NOT NULL,
    codigo_empresa           numeric(4),
    numero_caixa             varchar(30),
    sequencial_produto       numeric(10),
    peso                     numeric(12,3),
    data_producao            timestamp(0),
    id_linha_producao        numeric(10),
    nome_terminal            varchar(60),
    cancelamento_impressao   numeric(1) NOT NULL CHECK (cancelamento_impressao IN (0, 1)),
    motivo                   varchar(4000),
    usuario_exclusao         varchar(128) NOT NULL DEFAULT session_user,
    data_exclusao            timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX lote_entrada_excluido_lote ON norva_pcp.lote_entrada_excluido (id_lote_entrada);

-- Package PKG_LOTE_ENTRADA. Its variables are custom settings of the session:
--   pkg_lote_entrada.v_cancelando_impressao  1 while a label that could not be printed is undone
--   pkg_lote_entrada.v_motivo_nao_impressao  why that label was not printed
CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.registra_exclusao()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_cancelando boolean := coalesce(nullif(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), '')::numeric, 0) = 1;
BEGIN
    INSERT INTO norva_pcp.lote_entrada_excluido
           (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, peso, data_producao,
            id_linha_producao, nome_terminal, cancelamento_impressao, motivo)
    VALUES (OLD.id_lote_entrada, OLD.codigo_empresa, OLD.numero_caixa, OLD.sequencial_produto, OLD.peso,
            OLD.data_producao, OLD.id_linha_producao, OLD.nome_terminal,
            CASE WHEN v_cancelando THEN 1 ELSE 0 END,
            CASE WHEN v_cancelando THEN nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), '') END);
    RETURN OLD;
END
$$;

CREATE TRIGGER tg_lote_entrada_exclusao
    AFTER DELETE ON norva_pcp.lote_entrada
    FOR EACH ROW
    EXECUTE FUNCTION pkg_lote_entrada.registra_exclusao();

-- Old-style layouts: records (lines) in ORDEM, FIXO = 1 for fixed-width fields, and their fields in
-- ORDEM. TIPO 'V' a column of the layout's SQL, 'U' the same sent as Unicode, anything else the
-- constant CONTEUDO; FORMATO an Oracle format mask; ELIMINA_ESPACO_VAZIO = 1 trims the value.
CREATE TABLE norva_ven.layout_exp_registro (
    id_layout_exp_registro numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_layout_exp_registro'),
    id_layout_exp          numeric(10) NOT NULL REFERENCES norva_ven.layout_exp ON DELETE CASCADE,
    ordem                  numeric(4) NOT NULL,
    descricao              varchar(60),
    fixo                   numeric(1) NOT NULL DEFAULT 1 CHECK (fixo IN (0, 1)),
    UNIQUE (id_layout_exp, ordem)
);

CREATE TABLE norva_ven.layout_exp_campo (
    id_layout_exp_campo    numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_layout_exp_campo'),
    id_layout_exp_registro numeric(10) NOT NULL REFERENCES norva_ven.layout_exp_registro ON DELETE CASCADE,
    ordem                  numeric(4) NOT NULL,
    tipo                   varchar(1) NOT NULL,
    formato                varchar(60),
    tamanho                numeric(4),
    conteudo               varchar(4000),
    nome                   varchar(60),
    elimina_espaco_vazio   numeric(1) NOT NULL DEFAULT 0 CHECK (elimina_espaco_vazio IN (0, 1)),
    UNIQUE (id_layout_exp_registro, ordem)
);
