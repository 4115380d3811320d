-- What the validation of a production label reads: product groups and families with their raw
-- materials and compositions, the product's descriptions per language, the materials parameters,
-- the quantities of an order item, cattle purchase orders, the traceability model of the slaughter
-- destinations, the return of raw material to stock and the state of a production table
-- (PKG_HISTORICO_HORAS_TABELA_PCP).

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_pcp.sq_familia;
CREATE SEQUENCE norva_pcp.sq_grupo;
CREATE SEQUENCE norva_pcp.sq_familia_composicao_produto;
CREATE SEQUENCE norva_pcp.sq_grupo_materia_prima;
CREATE SEQUENCE norva_pcp.sq_parametros_produto_retorno;
CREATE SEQUENCE norva_pec.sq_ordem_compra_gado;
CREATE SEQUENCE norva_pec.sq_entrada_desossa_retorno;

-- Materials (made with the label tables); CODIGO_MATERIAL is the code by which a family names its raw
-- materials and a product its material.
ALTER TABLE norva_mat.material
    ADD COLUMN IF NOT EXISTS codigo_material numeric(10);
CREATE UNIQUE INDEX IF NOT EXISTS material_codigo_material ON norva_mat.material (codigo_material);

-- Product families and their groups; a family's raw materials give its products' yield.
CREATE TABLE norva_pcp.familia (
    id_familia numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_familia'),
    descricao  varchar(60) NOT NULL
);

CREATE TABLE norva_pcp.grupo (
    id_grupo   numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_grupo'),
    id_familia numeric(10) NOT NULL REFERENCES norva_pcp.familia,
    descricao  varchar(60) NOT NULL
);

CREATE TABLE norva_pcp.familia_materia_prima (
    id_familia      numeric(10) NOT NULL REFERENCES norva_pcp.familia,
    codigo_material numeric(10) NOT NULL,
    PRIMARY KEY (id_familia, codigo_material)
);

ALTER TABLE norva_ven.produto
    ADD COLUMN IF NOT EXISTS id_grupo              numeric(10) REFERENCES norva_pcp.grupo,
    ADD COLUMN IF NOT EXISTS codigo_material       numeric(10),
    ADD COLUMN IF NOT EXISTS codigo_almoxarifado   numeric(4),
    ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(5) GENERATED ALWAYS AS (unidade) STORED,
    ADD COLUMN IF NOT EXISTS id_tipo_peca          numeric(10);

-- A product's composition groups (ID_GRUPO under SEQUENCIAL_PRODUTO), read both ways: the groups a
-- product is composed of, and the products listed under a group.
CREATE TABLE norva_pcp.familia_composicao_produto (
    id_familia_composicao_produto numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_familia_composicao_produto'),
    sequencial_produto            numeric(10) NOT NULL REFERENCES norva_ven.produto,
    id_grupo                      numeric(10) NOT NULL REFERENCES norva_pcp.grupo
);
CREATE INDEX familia_composicao_produto_prod ON norva_pcp.familia_composicao_produto (sequencial_produto);
CREATE INDEX familia_composicao_produto_grupo ON norva_pcp.familia_composicao_produto (id_grupo);

-- The products that are raw material of a group at the deboning.
CREATE TABLE norva_pcp.grupo_materia_prima (
    id_grupo_materia_prima numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_grupo_materia_prima'),
    id_grupo               numeric(10) NOT NULL REFERENCES norva_pcp.grupo,
    sequencial_produto     numeric(10) NOT NULL REFERENCES norva_ven.produto,
    UNIQUE (id_grupo, sequencial_produto)
);

-- A product's description in each language (ID_IDIOMA 1 Portuguese, 2 Spanish, 3 English).
CREATE TABLE norva_ven.produto_pcp (
    sequencial_produto numeric(10) NOT NULL REFERENCES norva_ven.produto,
    id_idioma          numeric(2) NOT NULL,
    descricao          varchar(100) NOT NULL,
    PRIMARY KEY (sequencial_produto, id_idioma)
);

-- Materials parameters of a company: DIAS_FUTUROS_ESTOQUE is how many days ahead of today stock may
-- be dated.
CREATE TABLE norva_mat.parametro_materiais (
    codigo_empresa       numeric(4) PRIMARY KEY REFERENCES norva_fis.empresa,
    dias_futuros_estoque numeric(4)
);

-- An order item's progress: SITUACAO 'A' open, 'P' paused, 'C' concluded; what is to be made (with a
-- tolerance in percent) and what was entered by hand; the pieces of the item per head deboned.
ALTER TABLE norva_pcp.item_tabela_pcp
    ADD COLUMN IF NOT EXISTS situacao                      varchar(1) DEFAULT 'A',
    ADD COLUMN IF NOT EXISTS quantidade_produzir           numeric(12,3),
    ADD COLUMN IF NOT EXISTS quantidade_produzida          numeric(12,3) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tolerancia                    numeric(5,2),
    ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa numeric(12,4);

ALTER TABLE norva_pcp.tabela_pcp
    ADD COLUMN IF NOT EXISTS data_programacao timestamp(0);

-- The lot number of a lot rule (what a label's lot refers to).
ALTER TABLE norva_pcp.parametro_lote
    ADD COLUMN IF NOT EXISTS numero_lote numeric(10);

ALTER TABLE norva_pcp.lote_entrada
    ADD COLUMN IF NOT EXISTS peso                     numeric(12,3),
    ADD COLUMN IF NOT EXISTS id_item_tabela_pcp       numeric(10) REFERENCES norva_pcp.item_tabela_pcp,
    ADD COLUMN IF NOT EXISTS id_item_recepcao_produto numeric(10),
    ADD COLUMN IF NOT EXISTS id_item_lote_devolucao   numeric(10);

-- The cattle bought for slaughter; each slaughter lot belongs to one purchase order.
CREATE TABLE norva_pec.ordem_compra_gado (
    id_ordem_compra_gado numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_ordem_compra_gado'),
    codigo_empresa       numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    data_compra          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    id_entidade_produtor numeric(10) REFERENCES norva_ven.entidade
);

ALTER TABLE norva_pec.lote_abate
    ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric(10) REFERENCES norva_pec.ordem_compra_gado;

-- How a destination's carcasses are traced: MODELO_RASTREABILIDADE 'N', 'S' or 'B'; a domestic
-- market (MERCADO_INTERNO 1) destination of TIPO_DESTINO 'D' counts for orders made to stock.
ALTER TABLE norva_pec.destino_abate
    ADD COLUMN IF NOT EXISTS modelo_rastreabilidade varchar(1),
    ADD COLUMN IF NOT EXISTS mercado_interno        numeric(1) DEFAULT 0,
    ADD COLUMN IF NOT EXISTS tipo_destino           varchar(1);

ALTER TABLE norva_ven.ordem_venda
    ADD COLUMN IF NOT EXISTS id_destino_abate numeric(10) REFERENCES norva_pec.destino_abate;

-- The piece types a product returns to stock as raw material, per company.
CREATE TABLE norva_pcp.parametros_produto_retorno (
    id_parametros_produto_retorno numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_parametros_produto_retorno'),
    codigo_empresa                numeric(4) NOT NULL REFERENCES norva_pcp.parametros,
    sequencial_produto            numeric(10) NOT NULL REFERENCES norva_ven.produto,
    id_tipo_peca                  numeric(10) NOT NULL
);
CREATE INDEX parametros_produto_retorno_prod ON norva_pcp.parametros_produto_retorno (sequencial_produto);

-- Weight of a deboning weighing given back to stock.
CREATE TABLE norva_pec.entrada_desossa_retorno (
    id_entrada_desossa_retorno numeric(12) PRIMARY KEY DEFAULT nextval('norva_pec.sq_entrada_desossa_retorno'),
    id_pesagem_desossa         numeric(12) NOT NULL REFERENCES norva_pec.pesagem_desossa,
    peso_retorno               numeric(12,3) NOT NULL,
    data_retorno               timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX entrada_desossa_retorno_pesagem ON norva_pec.entrada_desossa_retorno (id_pesagem_desossa);

CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;

-- The state of a production table as the production control shows it: 'Iniciada' while a working
-- period is open, else the state of its last period ('Pausada', 'Finalizada'), 'Não Iniciada' before
-- the first.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS varchar
LANGUAGE sql STABLE
SET search_path = pg_catalog, public
AS $$
    SELECT CASE
             WHEN EXISTS (SELECT 1 FROM norva_pcp.historico_horas_tabela_pcp h
                           WHERE h.id_tabela_pcp = p_id_tabela_pcp AND h.situacao = 'A' AND h.data_fim IS NULL)
               THEN 'Iniciada'
             ELSE coalesce((SELECT CASE h.situacao WHEN 'P' THEN 'Pausada' WHEN 'F' THEN 'Finalizada' ELSE 'Parada' END
                              FROM norva_pcp.historico_horas_tabela_pcp h
                             WHERE h.id_tabela_pcp = p_id_tabela_pcp
                             ORDER BY h.data_inicio DESC, h.id_historico_horas_tabela_pcp DESC
                             LIMIT 1),
                           'Não Iniciada')
           END::varchar
$$;
