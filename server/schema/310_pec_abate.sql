-- The slaughter: lots of cattle, the animals' D.I.A. documents, slaughter records (one per carcass)
-- with their hot weighing, sanitary slaughters, anomalies, and the chamber openings with their
-- items (one per half carcass) where the pH is recorded.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_pec.sq_lote_abate;
CREATE SEQUENCE norva_pec.sq_dia;
CREATE SEQUENCE norva_pec.sq_registro_abate;
CREATE SEQUENCE norva_pec.sq_carcaca_pesagem;
CREATE SEQUENCE norva_pec.sq_carcaca_pesagem_conferencia;
CREATE SEQUENCE norva_pec.sq_abate_sanitario;
CREATE SEQUENCE norva_pec.sq_historico_anomalia;
CREATE SEQUENCE norva_pec.sq_historico_abertura_camara;
CREATE SEQUENCE norva_pec.sq_hist_abertura_camara_item;

-- A lot: the cattle of one producer slaughtered together; SEQUENCIA is its order in the day.
CREATE TABLE norva_pec.lote_abate (
    id_lote_abate        numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_lote_abate'),
    codigo_empresa       numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_linha_producao    numeric(10) NOT NULL REFERENCES norva_pcp.linha_producao,
    data_abate           timestamp(0) NOT NULL,
    sequencia            numeric(4) NOT NULL,
    numero_lote          varchar(20),
    id_entidade_produtor numeric(10) REFERENCES norva_ven.entidade,
    numero_gta           varchar(20),
    quantidade_animais   numeric(6),
    UNIQUE (id_linha_producao, data_abate, sequencia)
);

-- The animal's transit document (D.I.A.) and ear tag.
CREATE TABLE norva_pec.dia (
    id_dia         numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_dia'),
    codigo_empresa numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_lote_abate  numeric(10) REFERENCES norva_pec.lote_abate,
    numero_dia     varchar(20) NOT NULL,
    numero_brinco  varchar(20),
    data_emissao   timestamp(0)
);

-- Hot weighing of a carcass on the slaughter line: PESO1 half A, PESO2 half B.
CREATE TABLE norva_pec.carcaca_pesagem (
    id_carcaca_pesagem numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_carcaca_pesagem'),
    codigo_empresa     numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_registro_abate  numeric(10),
    data_abate         timestamp(0),
    cracha             varchar(10),
    peso1              numeric(12,3),
    peso2              numeric(12,3),
    data_pesagem       timestamp(0),
    usuario_pesagem    varchar(128),
    nome_terminal      varchar(60)
);

-- One carcass. Halves: band 1 (A) and band 2 (B); a "_B" column left empty means the same as band 1.
-- ID_DESTINO_ABATE(_B) is the destination given at slaughter, PROCEDENCIA_FINAL(_B) the one of the
-- final classification; ID_ENDERECO_ALMOXARIFADO(_B) where the half hangs (the chamber's rail).
CREATE TABLE norva_pec.registro_abate (
    id_registro_abate          numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_registro_abate'),
    codigo_empresa             numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_linha_producao          numeric(10) NOT NULL REFERENCES norva_pcp.linha_producao,
    data_abate                 timestamp(0) NOT NULL,
    id_lote_abate              numeric(10) NOT NULL REFERENCES norva_pec.lote_abate,
    sequencia_abate            numeric(6) NOT NULL,
    id_dia                     numeric(10) REFERENCES norva_pec.dia,
    id_especie                 numeric(10) REFERENCES norva_pec.especie_gado,
    id_carcaca_pesagem         numeric(10) REFERENCES norva_pec.carcaca_pesagem,
    cracha                     varchar(10),
    data_hora_abate            timestamp(0),
    resultado_classificacao    varchar(2),
    id_destino_abate           numeric(10) REFERENCES norva_pec.destino_abate,
    id_destino_abate_b         numeric(10) REFERENCES norva_pec.destino_abate,
    procedencia_final          numeric(10) REFERENCES norva_pec.destino_abate,
    procedencia_final_b        numeric(10) REFERENCES norva_pec.destino_abate,
    id_endereco_almoxarifado   numeric(10) REFERENCES norva_mat.endereco_almoxarifado,
    id_endereco_almoxarifado_b numeric(10) REFERENCES norva_mat.endereco_almoxarifado,
    UNIQUE (id_linha_producao, data_abate, sequencia_abate)
);
CREATE INDEX registro_abate_lote ON norva_pec.registro_abate (id_lote_abate);
CREATE INDEX registro_abate_endereco ON norva_pec.registro_abate (id_endereco_almoxarifado, data_abate);
CREATE INDEX registro_abate_endereco_b ON norva_pec.registro_abate (id_endereco_almoxarifado_b, data_abate);

-- Checks of a half's weighing (the "Conferir" tick asks for one).
CREATE TABLE norva_pec.carcaca_pesagem_conferencia (
    id_carcaca_pesagem_conferencia numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_carcaca_pesagem_conferencia'),
    id_registro_abate              numeric(10) NOT NULL REFERENCES norva_pec.registro_abate,
    banda                          numeric(1) NOT NULL CHECK (banda IN (1, 2)),
    peso                           numeric(12,3),
    usuario                        varchar(128) DEFAULT session_user,
    data                           timestamp(0) DEFAULT localtimestamp(0)
);
CREATE INDEX carcaca_pesagem_conferencia_registro ON norva_pec.carcaca_pesagem_conferencia (id_registro_abate);

-- Animals of a lot slaughtered apart by order of the inspection service, and where they hang.
CREATE TABLE norva_pec.abate_sanitario (
    id_abate_sanitario       numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_abate_sanitario'),
    codigo_empresa           numeric(4) NOT NULL REFERENCES norva_fis.empresa,
    id_lote_abate            numeric(10) NOT NULL REFERENCES norva_pec.lote_abate,
    data_abate               timestamp(0) NOT NULL,
    sequencia                numeric(6),
    numero_brinco            varchar(20),
    motivo                   varchar(200),
    id_endereco_almoxarifado numeric(10) REFERENCES norva_mat.endereco_almoxarifado
);

-- Anomalies found at the control points of the slaughter (curral, bleeding, chronology, chamber,
-- pH, final classification). BANDA is "A", "B" or "AB" (the whole carcass); MANUAL = 1 for the ones
-- an inspector recorded by hand.
CREATE TABLE norva_pec.historico_anomalia (
    id_historico_anomalia   numeric(12) PRIMARY KEY DEFAULT nextval('norva_pec.sq_historico_anomalia'),
    id_registro_abate       numeric(10) NOT NULL REFERENCES norva_pec.registro_abate,
    motivo_desclassificacao varchar(10) NOT NULL REFERENCES norva_pec.motivo_desclassificacao (sigla),
    resultado_classificacao varchar(2),
    ponto_controle          varchar(3),
    banda                   varchar(2) NOT NULL CHECK (banda IN ('A', 'B', 'AB')),
    manual                  numeric(1) NOT NULL DEFAULT 0 CHECK (manual IN (0, 1)),
    usuario_criacao         varchar(128) DEFAULT session_user,
    data_criacao            timestamp(0) DEFAULT localtimestamp(0)
);
CREATE INDEX historico_anomalia_registro ON norva_pec.historico_anomalia (id_registro_abate);

-- One opening of a cold chamber for the halves of one slaughter line and date.
CREATE TABLE norva_pec.historico_abertura_camara (
    id_historico_abertura_camara numeric(10) PRIMARY KEY DEFAULT nextval('norva_pec.sq_historico_abertura_camara'),
    id_linha_producao            numeric(10) NOT NULL REFERENCES norva_pcp.linha_producao,
    id_camara                    numeric(10) NOT NULL REFERENCES norva_mat.camara,
    id_entidade_funcionario      numeric(10) REFERENCES norva_ven.entidade,
    data_abate                   timestamp(0) NOT NULL,
    data_fechamento_camara       timestamp(0),
    sequencia_fechamento         numeric(6),
    data_abertura_camara         timestamp(0),
    sequencia_abertura           numeric(6),
    maturacao                    numeric(1) NOT NULL DEFAULT 0 CHECK (maturacao IN (0, 1)),
    data_inicio_coleta           timestamp(0),
    data_fim_coleta              timestamp(0),
    liberada                     numeric(1) NOT NULL DEFAULT 0 CHECK (liberada IN (0, 1)),
    data_liberacao               timestamp(0),
    usuario_liberacao            varchar(128),
    CONSTRAINT historico_abertura_camara_dia UNIQUE (id_linha_producao, data_abate, id_camara)
);

-- One half carcass of an opening: its pH, the server's classification and the chilled weighing.
CREATE TABLE norva_pec.historico_abertura_camara_item (
    id_hist_abertura_camara_item numeric(12) PRIMARY KEY DEFAULT nextval('norva_pec.sq_hist_abertura_camara_item'),
    id_historico_abertura_camara numeric(10) NOT NULL REFERENCES norva_pec.historico_abertura_camara ON DELETE CASCADE,
    id_registro_abate            numeric(10) NOT NULL REFERENCES norva_pec.registro_abate,
    banda                        numeric(1) NOT NULL CHECK (banda IN (1, 2)),
    id_destino_abate             numeric(10) REFERENCES norva_pec.destino_abate,
    valor_ph                     numeric(4,2),
    resultado_classificacao      varchar(2),
    desclassificado_ph           numeric(1) NOT NULL DEFAULT 0 CHECK (desclassificado_ph IN (0, 1)),
    peso_bruto                   numeric(12,3),
    tara                         numeric(12,3),
    peso_liquido                 numeric(12,3),
    data_pesagem                 timestamp(0),
    id_tabela_pcp_tendal         numeric(10),
    usuario_pesagem              varchar(128),
    tipo_pesagem                 varchar(1) CHECK (tipo_pesagem IN ('B', 'M')),
    nome_terminal                varchar(60),
    quebra_manual                numeric(5,2),
    usuario_baixa                varchar(128),
    data_baixa                   timestamp(0),
    justificativa                varchar(2000),
    conferir_pesagem             numeric(1),
    CONSTRAINT hist_abertura_camara_item_meia UNIQUE (id_historico_abertura_camara, id_registro_abate, banda)
);
CREATE INDEX hist_abertura_camara_item_registro ON norva_pec.historico_abertura_camara_item (id_registro_abate, banda);
