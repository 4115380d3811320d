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
