-- Compatibility helpers: what Oracle gives every session and PostgreSQL does not.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

GRANT USAGE ON SCHEMA compat TO PUBLIC;

-- RAISE_APPLICATION_ERROR: the message carries the Oracle code, "ORA-20001: Câmara já liberada!", so that
-- the error translation and the users see the texts they know.
CREATE OR REPLACE FUNCTION compat.raise_application_error(p_codigo numeric, p_mensagem text)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_codigo bigint := trunc(p_codigo);
BEGIN
    IF v_codigo IS NULL OR v_codigo NOT BETWEEN -20999 AND -20000 THEN
        RAISE EXCEPTION 'ORA-21000: o número de erro % informado a raise_application_error está fora da faixa',
            coalesce(v_codigo::text, 'nulo');
    END IF;
    RAISE EXCEPTION USING MESSAGE = 'ORA' || v_codigo::text || ': ' || coalesce(p_mensagem, '');
END
$$;

-- SET ROLE r IDENTIFIED BY p.
--
-- Logins are not members of the application role, so a plain SET ROLE is refused. The password is checked
-- by compat.concede_papel, which runs as the owner and makes the login a member for the current
-- transaction only; this function (running as the caller, since SET ROLE is not allowed inside a
-- security-definer function) then sets the role for the session and has the membership revoked. The role
-- stays set after the revoke: membership is checked when the role is set, not afterwards.

-- Checks the password and grants the role to the session's login when it is not a member already.
CREATE OR REPLACE FUNCTION compat.concede_papel(p_papel text, p_senha text, OUT papel name, OUT concedido boolean)
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_hash text;
BEGIN
    -- Unquoted Oracle names come upper-case; the role is stored as PostgreSQL folds them.
    SELECT s.papel, s.senha INTO papel, v_hash
      FROM norva_seguranca.senha_papel s
     WHERE s.papel = p_papel OR s.papel = lower(p_papel)
     ORDER BY s.papel = p_papel DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-01919: a função % não existe', upper(coalesce(p_papel, ''))
            USING ERRCODE = '42704';
    END IF;
    IF p_senha IS NULL OR p_senha = '' OR public.crypt(p_senha, v_hash) <> v_hash THEN
        RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para a função %', upper(papel)
            USING ERRCODE = '28P01';
    END IF;

    concedido := NOT pg_has_role(session_user, papel, 'MEMBER');
    IF concedido THEN
        EXECUTE format('GRANT %I TO %I', papel, session_user);
        INSERT INTO norva_seguranca.papel_concedido (membro, papel) VALUES (session_user, papel);
    END IF;
END
$$;

-- Revokes a membership that compat.concede_papel granted in this transaction; nothing else.
CREATE OR REPLACE FUNCTION compat.revoga_papel(p_papel text)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM norva_seguranca.papel_concedido c
                WHERE c.membro = session_user AND c.papel = p_papel)
       AND EXISTS (SELECT 1 FROM pg_auth_members m
                    WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = p_papel)
                      AND m.member = (SELECT oid FROM pg_roles WHERE rolname = session_user)) THEN
        EXECUTE format('REVOKE %I FROM %I', p_papel, session_user);
    END IF;
END
$$;

-- At commit, whoever called compat.concede_papel without revoking loses the membership all the same, so
-- no login keeps the role beyond the transaction that checked its password.
CREATE OR REPLACE FUNCTION norva_seguranca.encerra_concessao()
RETURNS trigger
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_auth_members m
                WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = NEW.papel)
                  AND m.member = (SELECT oid FROM pg_roles WHERE rolname = NEW.membro)) THEN
        EXECUTE format('REVOKE %I FROM %I', NEW.papel, NEW.membro);
    END IF;
    DELETE FROM norva_seguranca.papel_concedido WHERE id = NEW.id;
    RETURN NULL;
END
$$;

CREATE CONSTRAINT TRIGGER tg_encerra_concessao
    AFTER INSERT ON norva_seguranca.papel_concedido
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION norva_seguranca.encerra_concessao();

CREATE OR REPLACE FUNCTION compat.set_role_identified(p_role text, p_password text)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v record;
BEGIN
    v := compat.concede_papel(p_role, p_password);
    EXECUTE format('SET ROLE %I', v.papel);
    IF v.concedido THEN
        PERFORM compat.revoga_papel(v.papel);
    END IF;
END
$$;

REVOKE ALL ON FUNCTION norva_seguranca.encerra_concessao() FROM PUBLIC;

-- TO_CHAR(number, format, 'NLS_NUMERIC_CHARACTERS=''xy''') as Oracle writes it: the format's D gives x and
-- its G gives y, whatever the server's lc_numeric. PostgreSQL's D and G follow lc_numeric, so they are
-- formatted as the fixed "." and "," and those are then mapped; "." and "," written in the format itself
-- stay as they are, and Oracle refuses a format that mixes them with D or G.
CREATE OR REPLACE FUNCTION compat.to_char_nls(p_valor numeric, p_formato text, p_nls text)
RETURNS text
LANGUAGE plpgsql
IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_caracteres text[];
    v_decimal    text;
    v_grupo      text;
BEGIN
    v_caracteres := regexp_match(p_nls, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''\s*$', 'i');
    IF v_caracteres IS NULL OR v_caracteres[1] = v_caracteres[2] OR v_caracteres[1] ~ '[0-9+<>-]'
       OR v_caracteres[2] ~ '[0-9+<>-]' THEN
        RAISE EXCEPTION 'ORA-12702: parâmetro NLS inválido usado na função SQL: %', coalesce(p_nls, 'nulo')
            USING ERRCODE = '22023';
    END IF;
    IF p_valor IS NULL OR p_formato IS NULL THEN
        RETURN NULL;
    END IF;
    IF p_formato !~ '[DdGg]' THEN
        RETURN pg_catalog.to_char(p_valor, p_formato);
    END IF;
    IF p_formato ~ '[.,]' THEN
        RAISE EXCEPTION 'ORA-01481: modelo de formato de número inválido: %', p_formato USING ERRCODE = '22023';
    END IF;
    v_decimal := v_caracteres[1];
    v_grupo := v_caracteres[2];
    RETURN pg_catalog.translate(pg_catalog.to_char(p_valor, pg_catalog.translate(p_formato, 'DdGg', '..,,')),
                                '.,', v_decimal || v_grupo);
END
$$;

CREATE OR REPLACE FUNCTION compat.to_char_nls(p_valor double precision, p_formato text, p_nls text)
RETURNS text
LANGUAGE sql
IMMUTABLE
AS $$
    SELECT compat.to_char_nls(p_valor::numeric, p_formato, p_nls)
$$;

-- a || b as Oracle computes it: a null (or empty) side adds nothing, and only when both sides are empty is
-- the result null, so "'SIF ' || e.sif" of a company without a number still gives "SIF ". PostgreSQL's
-- operator gives null instead. These operators take the place of pg_catalog's three text forms for every
-- session, whose search path puts compat first (000_base.sql): a client statement, a block's procedure,
-- and the packages, which run with their caller's path. Routines with a search path of their own, and
-- what the schema itself defines (views, defaults), keep PostgreSQL's. Plain SQL, so that the planner
-- inlines them.
CREATE OR REPLACE FUNCTION compat.concatena(p_a text, p_b text)
RETURNS text
LANGUAGE sql
IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(COALESCE($1, '') OPERATOR(pg_catalog.||) COALESCE($2, ''), '') $$;

-- A number or date on either side is written as text first, as pg_catalog's forms do.
CREATE OR REPLACE FUNCTION compat.concatena(p_a text, p_b anynonarray)
RETURNS text
LANGUAGE sql
STABLE PARALLEL SAFE
AS $$ SELECT compat.concatena($1, $2::pg_catalog.text) $$;

CREATE OR REPLACE FUNCTION compat.concatena(p_a anynonarray, p_b text)
RETURNS text
LANGUAGE sql
STABLE PARALLEL SAFE
AS $$ SELECT compat.concatena($1::pg_catalog.text, $2) $$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator o
                    WHERE o.oprname = '||' AND o.oprnamespace = 'compat'::pg_catalog.regnamespace) THEN
        CREATE OPERATOR compat.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = compat.concatena);
        CREATE OPERATOR compat.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = compat.concatena);
        CREATE OPERATOR compat.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = compat.concatena);
    END IF;
END
$$;
