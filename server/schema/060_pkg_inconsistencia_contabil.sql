-- Accounting inconsistencies and package PKG_INCONSISTENCIA_CONTABIL.
--
-- The on-line accounting notes each inconsistency it finds as pending (registra_inconsistencia) before it
-- raises its CTB_ONLINE error; grava_inconsistencia copies the session's pending ones into
-- INCONSISTENCIA_CONTABILIZACAO, which the inconsistency screen lists, and zera_inconsistencia discards
-- the pending ones. Both tables hold rows per session, as Oracle's temporary tables did.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE TABLE norva_fis.inconsistencia_pendente (
    codigo_empresa numeric(4),
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000),
    id_sessao      varchar(40) NOT NULL DEFAULT norva.id_sessao()
);

CREATE TABLE norva_fis.inconsistencia_contabilizacao (
    codigo_empresa numeric(4),
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000),
    id_sessao      varchar(40) NOT NULL DEFAULT norva.id_sessao()
);

ALTER TABLE norva_fis.inconsistencia_pendente ENABLE ROW LEVEL SECURITY;
CREATE POLICY inconsistencia_pendente_da_sessao ON norva_fis.inconsistencia_pendente
    USING (id_sessao = (SELECT norva.id_sessao()))
    WITH CHECK (id_sessao = (SELECT norva.id_sessao()));

ALTER TABLE norva_fis.inconsistencia_contabilizacao ENABLE ROW LEVEL SECURITY;
CREATE POLICY inconsistencia_contabilizacao_da_sessao ON norva_fis.inconsistencia_contabilizacao
    USING (id_sessao = (SELECT norva.id_sessao()))
    WITH CHECK (id_sessao = (SELECT norva.id_sessao()));

CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.registra_inconsistencia(
    p_codigo_empresa numeric, p_data timestamp, p_chave text, p_especie text, p_documento text,
    p_descricao_erro text)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO norva_fis.inconsistencia_pendente
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro);
END
$$;

CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO norva_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro
      FROM norva_fis.inconsistencia_pendente p
     WHERE p.id_sessao = (SELECT norva.id_sessao());
END
$$;

CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    DELETE FROM norva_fis.inconsistencia_pendente p WHERE p.id_sessao = (SELECT norva.id_sessao());
END
$$;
