-- Common objects of the NORVA owner and the companies.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

-- Sessions that another connection of the same workstation handed its key to (norva.adota_sessao),
-- by the backend that took it. Kept where no login can write, so the key of a session never comes from
-- anything a client sets.
CREATE TABLE norva_seguranca.sessao_adotada (
    pid       integer NOT NULL,
    inicio    timestamptz NOT NULL,
    id_sessao varchar(40) NOT NULL,
    PRIMARY KEY (pid, inicio)
);

-- One-time tickets a session hands to a connection of its own workstation (norva.ficha_sessao).
CREATE TABLE norva_seguranca.ficha_sessao (
    ficha      text PRIMARY KEY,
    id_sessao  varchar(40) NOT NULL,
    usuario    name NOT NULL,
    emitida_em timestamptz NOT NULL DEFAULT pg_catalog.clock_timestamp()
);
REVOKE ALL ON norva_seguranca.sessao_adotada, norva_seguranca.ficha_sessao FROM PUBLIC;

-- The key of the per-session rows: the backend's own pid and start time, read by the server on every
-- call (pid alone is reused), unless this backend adopted another session's key with a ticket. It runs
-- as the owner because the start time of a backend is shown only to its login, not to the role the
-- session has set. Policies call it through a scalar subquery, so it runs once per statement.
CREATE OR REPLACE FUNCTION norva.id_sessao()
RETURNS varchar
LANGUAGE plpgsql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_pid    integer := pg_catalog.pg_backend_pid();
    v_inicio timestamptz;
    v_id     varchar;
BEGIN
    SELECT a.backend_start INTO v_inicio FROM pg_catalog.pg_stat_get_activity(v_pid) a;
    SELECT s.id_sessao INTO v_id
      FROM norva_seguranca.sessao_adotada s
     WHERE s.pid = v_pid AND s.inicio = v_inicio;
    RETURN coalesce(v_id, v_pid::text || '.' || pg_catalog.to_char(v_inicio AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISSUS'));
END
$$;

-- A ticket, valid once and for a short while, that lets another connection of the same login take this
-- session's key (the label thread reads the IN lists its screen wrote). Unguessable: 24 random bytes.
CREATE OR REPLACE FUNCTION norva.ficha_sessao()
RETURNS text
LANGUAGE plpgsql
VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_ficha text := pg_catalog.encode(public.gen_random_bytes(24), 'hex');
BEGIN
    DELETE FROM norva_seguranca.ficha_sessao f WHERE f.emitida_em < pg_catalog.clock_timestamp() - interval '5 minutes';
    INSERT INTO norva_seguranca.ficha_sessao (ficha, id_sessao, usuario)
    VALUES (v_ficha, norva.id_sessao(), session_user);
    RETURN v_ficha;
END
$$;

-- Makes this connection's per-session rows those of the session that issued the ticket. A ticket that
-- is unknown, used, expired or of another login gives an error and changes nothing.
CREATE OR REPLACE FUNCTION norva.adota_sessao(p_ficha text)
RETURNS void
LANGUAGE plpgsql
VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_pid    integer := pg_catalog.pg_backend_pid();
    v_inicio timestamptz;
    v_id     varchar;
BEGIN
    DELETE FROM norva_seguranca.ficha_sessao f
     WHERE f.ficha = p_ficha
       AND f.usuario = session_user
       AND f.emitida_em >= pg_catalog.clock_timestamp() - interval '5 minutes'
    RETURNING f.id_sessao INTO v_id;
    IF v_id IS NULL THEN
        RAISE EXCEPTION 'Ficha de sessão inválida.' USING ERRCODE = 'insufficient_privilege';
    END IF;
    SELECT a.backend_start INTO v_inicio FROM pg_catalog.pg_stat_get_activity(v_pid) a;
    -- Adoptions of backends that have ended go with this one.
    DELETE FROM norva_seguranca.sessao_adotada s
     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_get_activity(NULL) a
                        WHERE a.pid = s.pid AND a.backend_start = s.inicio);
    INSERT INTO norva_seguranca.sessao_adotada (pid, inicio, id_sessao)
    VALUES (v_pid, v_inicio, v_id)
    ON CONFLICT (pid, inicio) DO UPDATE SET id_sessao = EXCLUDED.id_sessao;
END
$$;

REVOKE ALL ON FUNCTION norva.ficha_sessao(), norva.adota_sessao(text) FROM PUBLIC;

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
    USING (id_sessao = (SELECT norva.id_sessao()))
    WITH CHECK (id_sessao = (SELECT norva.id_sessao()));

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
    USING (id_sessao = (SELECT norva.id_sessao()))
    WITH CHECK (id_sessao = (SELECT norva.id_sessao()));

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
