-- Registers of the cattle slaughter: entities and employees, products, stores, chambers and their
-- storage addresses, production lines, the cattle and production parameters of each company,
-- species and their tares, slaughter destinations with their pH limits, and the motives of
-- disqualification.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

-- Settings read by the pH entry: "GERAR_ESTOQUE_ABATE" is a letter ("A": the chilled stock is made
-- at chamber opening, weighing each half there), "UTILIZA_PESO_ABATE_QUARTEIO" a number (1: the
-- slaughter weight stands for the chilled weight). The text default keeps reading as 0.
ALTER TABLE norva.config_norva ALTER COLUMN gerar_estoque_abate DROP DEFAULT;
ALTER TABLE norva.config_norva ALTER COLUMN gerar_estoque_abate TYPE varchar(1) USING gerar_estoque_abate::text;
ALTER TABLE norva.config_norva ALTER COLUMN gerar_estoque_abate SET DEFAULT '0';
ALTER TABLE norva.config_norva ADD COLUMN utiliza_peso_abate_quarteio numeric(1) NOT NULL DEFAULT 0;

CREATE SEQUENCE norva_ven.sq_entidade;
CREATE SEQUENCE norva_ven.sq_produto;
CREATE SEQUENCE norva_rh.sq_funcionario;
CREATE SEQUENCE norva_mat.sq_camara;
CREATE SEQUENCE norva_mat.sq_endereco_almoxarifado;
CREATE SEQUENCE norva_pcp.sq_linha_producao;
CREATE SEQUENCE norva_pec.sq_grupo_especie;
CREATE SEQUENCE norva_pec.sq_especie_gado;
CREATE SEQUENCE norva_pec.sq_tara_grupo_especie;
CREATE SEQUENCE norva_pec.sq_destino_abate;
CREATE SEQUENCE norva_pec.sq_motivo_desclassificacao;

-- Customers, suppliers, producers and employees alike: every person the plant deals with.
CREATE TABLE norva_ven.entidade (
    id_entidade     numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_entidade'),
    codigo_entidade numeric(10) NOT NULL UNIQUE,
    nome            varchar(100) NOT NULL,
    nome_fantasia   varchar(60),
    tipo_pessoa     varchar(1) DEFAULT 'F' CHECK (tipo_pessoa IN ('F', 'J')),
    cpf_cnpj        varchar(18),
    cidade          varchar(60),
    uf              char(2),
    ativo           numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Employees; the flags allow the operations that ask for a login on the pH entry.
CREATE TABLE norva_rh.funcionario (
    id_funcionario               numeric(10) PRIMARY KEY DEFAULT nextval('norva_rh.sq_funcionario'),
    id_entidade                  numeric(10) NOT NULL UNIQUE REFERENCES norva_ven.entidade,
    codigo_empresa               numeric(4) REFERENCES norva_fis.empresa,
    matricula                    varchar(20),
    cargo                        varchar(60),
    username                     varchar(128) UNIQUE,      -- database user, upper case
    permite_baixa_carcaca_manual numeric(1) NOT NULL DEFAULT 0 CHECK (permite_baixa_carcaca_manual IN (0, 1)),
    permite_impressao_2_via      numeric(1) NOT NULL DEFAULT 0 CHECK (permite_impressao_2_via IN (0, 1)),
    data_admissao                timestamp(0),
    data_demissao                timestamp(0)
);

CREATE TABLE norva_ven.produto (
    sequencial_produto numeric(10) PRIMARY KEY DEFAULT nextval('norva_ven.sq_produto'),
    codigo_produto     numeric(10) NOT NULL UNIQUE,
    descricao          varchar(100) NOT NULL,
    descricao_reduzida varchar(40),
    unidade            varchar(5) NOT NULL DEFAULT 'KG',
    peso_padrao        numeric(12,3),
    ativo              numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

CREATE TABLE norva_mat.almoxarifado (
    codigo_empresa      numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    codigo_almoxarifado numeric(4) NOT NULL,
    descricao           varchar(60) NOT NULL,
    PRIMARY KEY (codigo_empresa, codigo_almoxarifado)
);

-- Cold chambers. MATURACAO is what a new opening of the chamber starts with.
CREATE TABLE norva_mat.camara (
    id_camara           numeric(10) PRIMARY KEY DEFAULT nextval('norva_mat.sq_camara'),
    codigo_camara       numeric(6) NOT NULL UNIQUE,
    descricao           varchar(60) NOT NULL,
    codigo_empresa      numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    codigo_almoxarifado numeric(4),
    capacidade          numeric(6),          -- half carcasses
    temperatura_minima  numeric(5,1),
    temperatura_maxima  numeric(5,1),
    maturacao           numeric(1) NOT NULL DEFAULT 0 CHECK (maturacao IN (0, 1)),
    ativa               numeric(1) NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1)),
    FOREIGN KEY (codigo_empresa, codigo_almoxarifado) REFERENCES norva_mat.almoxarifado
);

-- Places of a store: rails of a chamber, shelves of a stock room. A half carcass is addressed to one.
CREATE TABLE norva_mat.endereco_almoxarifado (
    id_endereco_almoxarifado numeric(10) PRIMARY KEY DEFAULT nextval('norva_mat.sq_endereco_almoxarifado'),
    codigo_empresa           numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    codigo_almoxarifado      numeric(4),
    id_camara                numeric(10) REFERENCES norva_mat.camara,
    endereco                 varchar(20) NOT NULL,
    descricao                varchar(60),
    ativo                    numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX endereco_almoxarifado_camara ON norva_mat.endereco_almoxarifado (id_camara);

-- Production lines: 'M' slaughter lines (where the carcasses are made), 'T' rail lines (where
-- chilled halves are weighed and quartered), 'D' deboning.
CREATE TABLE norva_pcp.linha_producao (
    id_linha_producao            numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_linha_producao'),
    codigo_empresa               numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    descricao                    varchar(60) NOT NULL,
    tipo_processo                varchar(1) NOT NULL CHECK (tipo_processo IN ('M', 'T', 'D')),
    ativa                        numeric(1) NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1)),
    codigo_fabrica               numeric(4),
    codigo_almoxarifado_producao numeric(4),
    id_endereco_almoxarifado     numeric(10) REFERENCES norva_mat.endereco_almoxarifado
);

-- Lines a database user works on.
CREATE TABLE norva_pcp.usuario_linha_producao (
    usuario           varchar(128) NOT NULL,
    id_linha_producao numeric(10) NOT NULL REFERENCES norva_pcp.linha_producao,
    PRIMARY KEY (usuario, id_linha_producao)
);

-- Production parameters of a company. PH_MINIMO, PH_MAXIMO and PH_MAXIMO_NAO_MATURADO are the pH
-- standard of the check report; the three product and share columns say how a chilled half is
-- quartered (piece 1 hindquarter, 2 plate, 3 forequarter).
CREATE TABLE norva_pcp.parametros (
    codigo_empresa                 numeric(4) PRIMARY KEY REFERENCES norva_fis.empresa,
    bloqueia_quarteio_pesagem_conf numeric(1) NOT NULL DEFAULT 0,
    ph_minimo                      numeric(4,2),
    ph_maximo                      numeric(4,2),
    ph_maximo_nao_maturado         numeric(4,2) DEFAULT 0,
    sequencial_produto_traseiro    numeric(10) REFERENCES norva_ven.produto,
    sequencial_produto_ponta_agulha numeric(10) REFERENCES norva_ven.produto,
    sequencial_produto_dianteiro   numeric(10) REFERENCES norva_ven.produto,
    percentual_traseiro            numeric(5,2) DEFAULT 48,
    percentual_ponta_agulha        numeric(5,2) DEFAULT 12,
    percentual_dianteiro           numeric(5,2) DEFAULT 40
);

-- Cattle parameters of a company (the pH entry, the classification labels, the check report).
CREATE TABLE norva_pec.parametros (
    codigo_empresa                 numeric(4) PRIMARY KEY REFERENCES norva_fis.empresa,
    utiliza_liberacao_camara       numeric(1) NOT NULL DEFAULT 0,
    utiliza_desclassificacao_banda numeric(1) NOT NULL DEFAULT 0,
    digita_ph_coletor              numeric(1) NOT NULL DEFAULT 0,
    tara_pesagem_carcaca           numeric(12,3) DEFAULT 0,
    quantidade_etiquetas           numeric(2),
    layout_etiqueta_classificacao  numeric(10) REFERENCES norva_ven.layout_exp,
    local_imp_etq_rastreabilidade  numeric(1) NOT NULL DEFAULT 0,
    observacao_checagem_ph         varchar(2000)
);

CREATE TABLE norva_pec.grupo_especie (
    id_grupo_especie numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_grupo_especie'),
    descricao        varchar(60) NOT NULL
);

-- Species and categories of cattle; SEQUENCIAL_PRODUTO is the product of its half carcass.
CREATE TABLE norva_pec.especie_gado (
    id_especie_gado    numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_especie_gado'),
    codigo_empresa     numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    descricao          varchar(60) NOT NULL,
    sigla              varchar(5),
    sexo               varchar(1) CHECK (sexo IN ('M', 'F')),
    id_grupo_especie   numeric(10) REFERENCES norva_pec.grupo_especie,
    sequencial_produto numeric(10) REFERENCES norva_ven.produto
);

-- Tare of the hook and trolley that hang a half of a species group, per company.
CREATE TABLE norva_pec.tara_grupo_especie (
    id_tara_grupo_especie numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_tara_grupo_especie'),
    codigo_empresa        numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_grupo_especie      numeric(10) NOT NULL REFERENCES norva_pec.grupo_especie,
    tara                  numeric(12,3) NOT NULL,
    UNIQUE (codigo_empresa, id_grupo_especie)
);

-- Destinations (markets) of a half carcass. With DESCLASSIFICA_PH = 1 a recorded pH outside
-- PH_MINIMO .. LIMITE_PH disqualifies the half; a sound half gets RESULTADO_CLASSIFICACAO, a
-- disqualified one goes to ID_DESTINO_DESCLASSIFICACAO (see pkg_registro_abate.classifica_ph).
CREATE TABLE norva_pec.destino_abate (
    id_destino_abate            numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_destino_abate'),
    codigo_empresa              numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    sigla                       varchar(5) NOT NULL,
    descricao                   varchar(60) NOT NULL,
    desclassifica_ph            numeric(1) NOT NULL DEFAULT 0 CHECK (desclassifica_ph IN (0, 1)),
    ph_minimo                   numeric(4,2),
    limite_ph                   numeric(4,2),
    resultado_classificacao     varchar(2) NOT NULL DEFAULT 'EX',
    id_destino_desclassificacao numeric(10) REFERENCES norva_pec.destino_abate,
    ordem                       numeric(3),
    ativo                       numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    UNIQUE (codigo_empresa, sigla),
    CHECK (ph_minimo IS NULL OR limite_ph IS NULL OR ph_minimo <= limite_ph)
);

-- Motives of disqualification; the code (SIGLA) is what an anomaly records. VISIB_CAMARA and
-- VISIB_PH offer it at the chamber and pH control points.
CREATE TABLE norva_pec.motivo_desclassificacao (
    id_motivo_desclassificacao numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_motivo_desclassificacao'),
    sigla                      varchar(10) NOT NULL UNIQUE,
    descricao                  varchar(100) NOT NULL,
    ativo                      numeric(1) DEFAULT 1,
    visib_camara               numeric(1) NOT NULL DEFAULT 0,
    visib_ph                   numeric(1) NOT NULL DEFAULT 0,
    visib_curral               numeric(1) NOT NULL DEFAULT 0,
    visib_calha                numeric(1) NOT NULL DEFAULT 0
);
