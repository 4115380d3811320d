-- Base of the NORVA database: extensions and what of them a login may reach, roles, schemas and session
-- settings.
--
-- Each Oracle package lives in a schema named like the package (pkg_norva, pkg_erro, ...), because the
-- client turns owner.pkg.routine(...) into pkg.routine(...). Package variables are custom settings named
-- pkg.variable. Oracle procedures are FUNCTIONS returning void: a block such as
--     BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;
-- is sent by the client as
--     SELECT pkg_norva.set_empresa($1)
-- and its commit is the autocommit of that statement. Number parameters are numeric, so that numbers bound
-- as numeric or bigint both resolve.
--
-- Loaded by psql as the superuser, with the variables app_user, app_password and role_password set.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

\set ON_ERROR_STOP 1

CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA public;

-- Of orafce the system uses Oracle's functions (schema oracle) and nothing of its packages. Those are
-- out of every login's reach: dbms_alert.signal runs as its owner, the superuser, and inserts into
-- whatever table named ora_alerts the caller's search path finds first, the caller's temporary one
-- included (a trigger of the caller's then runs as the superuser); utl_file reaches the server's files
-- and dbms_pipe the other sessions.
DO $$
DECLARE
    v_schema name;
BEGIN
    FOR v_schema IN
        SELECT n.nspname
          FROM pg_catalog.pg_depend d
          JOIN pg_catalog.pg_namespace n ON n.oid = d.objid
         WHERE d.classid = 'pg_catalog.pg_namespace'::pg_catalog.regclass
           AND d.refclassid = 'pg_catalog.pg_extension'::pg_catalog.regclass
           AND d.refobjid = (SELECT e.oid FROM pg_catalog.pg_extension e WHERE e.extname = 'orafce')
           AND d.deptype = 'e'
           AND n.nspname <> 'oracle'
    LOOP
        EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', v_schema);
        EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM PUBLIC', v_schema);
        EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC', v_schema);
    END LOOP;
END
$$;

-- Roles are cluster-wide: a second database loaded in the same cluster finds them already there.
SELECT 1
  FROM (SELECT set_config('norva_carga.app_user', :'app_user', false),
               set_config('norva_carga.app_password', :'app_password', false)) s \g /dev/null

DO $$
DECLARE
    v_login    text := current_setting('norva_carga.app_user');
    v_password text := current_setting('norva_carga.app_password');
BEGIN
    -- The application role; NORVA_USER unquoted in any statement means this role.
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'norva_user') THEN
        CREATE ROLE norva_user NOLOGIN;
    END IF;
    -- Database users keep Oracle's upper-case names, so that USER gives them as Oracle did.
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = v_login) THEN
        EXECUTE format('CREATE ROLE %I LOGIN', v_login);
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', v_login, v_password);
    -- A plain second user, member of nothing, for the rights kept per user.
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'INSPETOR') THEN
        CREATE ROLE "INSPETOR" LOGIN;
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', 'INSPETOR', v_password);
END
$$;

RESET norva_carga.app_user;
RESET norva_carga.app_password;

-- Every session sees the compatibility helpers and orafce's Oracle objects first, and the plant's clock.
ALTER ROLE ALL SET search_path = compat, oracle, pg_catalog, "$user", public;
ALTER ROLE ALL SET orafce.timezone = 'America/Sao_Paulo';
-- Dates typed day first, as the plant writes them; norva.set_nls_parameters() sets the same again.
ALTER ROLE ALL SET datestyle = 'ISO, DMY';

CREATE SCHEMA IF NOT EXISTS compat;
CREATE SCHEMA IF NOT EXISTS norva;
CREATE SCHEMA IF NOT EXISTS norva_fis;
CREATE SCHEMA IF NOT EXISTS norva_pcp;
CREATE SCHEMA IF NOT EXISTS norva_pec;
CREATE SCHEMA IF NOT EXISTS norva_ven;
CREATE SCHEMA IF NOT EXISTS norva_mat;
CREATE SCHEMA IF NOT EXISTS norva_rh;

-- Secrets of the server (the role password); no one but the owner may even look into it.
CREATE SCHEMA IF NOT EXISTS norva_seguranca;
REVOKE ALL ON SCHEMA norva_seguranca FROM PUBLIC;

CREATE TABLE norva_seguranca.senha_papel (
    papel name PRIMARY KEY,
    senha text NOT NULL                       -- crypt() hash, Blowfish
);

-- Memberships granted by compat.concede_papel, revoked again before the transaction ends.
CREATE TABLE norva_seguranca.papel_concedido (
    id     bigserial PRIMARY KEY,
    membro name NOT NULL,
    papel  name NOT NULL
);

REVOKE ALL ON ALL TABLES IN SCHEMA norva_seguranca FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA norva_seguranca FROM PUBLIC;

INSERT INTO norva_seguranca.senha_papel (papel, senha)
VALUES ('norva_user', crypt(:'role_password', gen_salt('bf')))
ON CONFLICT (papel) DO UPDATE SET senha = EXCLUDED.senha;

-- The rights of the role and of the logins are given object by object in 900_direitos.sql, once every
-- object exists: nothing the superuser creates is open to them by default.
