-- Common objects of the NORVA owner and the companies.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

-- One session of the server, the same for the whole life of the connection (also after a rollback),
-- so that rows of per-session tables never mix between workstations. It runs as the owner because the
-- start time of a backend is shown only to its login, not to the role the session has set.
CREATE OR REPLACE FUNCTION norva.id_sessao()
RETURNS varchar
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_id text := nullif(current_setting('norva.id_sessao', true), '');
BEGIN
    IF v_id IS NULL THEN
        SELECT pg_catalog.pg_backend_pid()::text || '.'
               || pg_catalog.to_char(a.backend_start AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISSUS')
          INTO v_id
          FROM pg_catalog.pg_stat_activity a
         WHERE a.pid = pg_catalog.pg_backend_pid();
        PERFORM pg_catalog.set_config('norva.id_sessao', v_id, false);
    END IF;
    RETURN v_id;
END
$$;

-- Parameters the host leaves for the library (rows named "*BDE*" + name). The login reads them before
-- the application role is enabled, so it holds its own rights here. Each session sees only its own
-- rows, so that a workstation never reads, nor deletes, the parameters of another.
CREATE TABLE norva.norva_session (
    name      varchar(200),
    c_value   varchar(4000),
    n_value   numeric,
    id_sessao varchar(40) NOT NULL DEFAULT norva.id_sessao()
);
ALTER TABLE norva.norva_session ENABLE ROW LEVEL SECURITY;
CREATE POLICY norva_session_da_sessao ON norva.norva_session
    USING (id_sessao = norva.id_sessao())
    WITH CHECK (id_sessao = norva.id_sessao());

-- Values of IN lists, grouped by a small key chosen by each screen. Each session sees only its own rows,
-- as with Oracle's temporary table.
CREATE TABLE norva.clausula_in (
    chave     integer NOT NULL,
    numero    numeric,
    data      timestamp(0),
    caracter  varchar(4000),
    id_sessao varchar(40) NOT NULL DEFAULT norva.id_sessao()
);
CREATE INDEX clausula_in_sessao_chave ON norva.clausula_in (id_sessao, chave);
ALTER TABLE norva.clausula_in ENABLE ROW LEVEL SECURITY;
CREATE POLICY clausula_in_da_sessao ON norva.clausula_in
    USING (id_sessao = norva.id_sessao())
    WITH CHECK (id_sessao = norva.id_sessao());

-- Global settings of the system: one row, one column per setting.
CREATE TABLE norva.config_norva (
    chave_config                numeric(1) NOT NULL DEFAULT 1 PRIMARY KEY CHECK (chave_config = 1),
    gerar_estoque_abate         numeric(1) NOT NULL DEFAULT 0,
    utiliza_contabilizacao_online numeric(1) NOT NULL DEFAULT 0,
    casas_decimais_peso         numeric(1) NOT NULL DEFAULT 3,
    dias_validade_senha         numeric(4),
    diretorio_relatorios        varchar(255)
);
INSERT INTO norva.config_norva (chave_config) VALUES (1);

CREATE TABLE norva_fis.empresa (
    codigo_empresa     numeric(4) PRIMARY KEY,
    razao_social       varchar(100) NOT NULL,
    nome_fantasia      varchar(60),
    cnpj               varchar(18),
    inscricao_estadual varchar(20),
    cidade             varchar(60),
    uf                 char(2),
    sif                varchar(10),
    logotipo           bytea,
    ativa              numeric(1) NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1))
);

-- Actions forbidden to a database user; a user without a row may do everything.
CREATE TABLE norva.usuario_direito (
    usuario   varchar(128) PRIMARY KEY,
    no_insert numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

-- Companies a database user may see; a user without rows sees every company.
CREATE TABLE norva.usuario_empresa (
    usuario        varchar(128) NOT NULL,
    codigo_empresa numeric(4) NOT NULL REFERENCES norva_fis.empresa (codigo_empresa),
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE SEQUENCE norva.sq_norva_session;

-- Session formats: dates are read as dd/mm/yyyy (day first) and written in ISO form, which the client
-- parses; TO_CHAR of a date without a mask gives dd/mm/yyyy as the plant's Oracle did.
CREATE OR REPLACE FUNCTION norva.set_nls_parameters()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM pg_catalog.set_config('datestyle', 'ISO, DMY', false);
    PERFORM pg_catalog.set_config('orafce.nls_date_format', 'DD/MM/YYYY', false);
    PERFORM pg_catalog.set_config('orafce.timezone', 'America/Sao_Paulo', false);
END
$$;

CREATE OR REPLACE FUNCTION norva.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric
LANGUAGE plpgsql
STABLE
AS $$
BEGIN
    IF p_codigo_empresa IS NULL THEN
        RETURN 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM norva.usuario_empresa u WHERE u.usuario = session_user) THEN
        RETURN 1;
    END IF;
    IF EXISTS (SELECT 1 FROM norva.usuario_empresa u
                WHERE u.usuario = session_user AND u.codigo_empresa = p_codigo_empresa) THEN
        RETURN 1;
    END IF;
    RETURN 0;
END
$$;
