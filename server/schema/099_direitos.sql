-- Rights on the objects above. Objects of later files get theirs from the default privileges of
-- 000_base.sql.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

SELECT 1 FROM (SELECT set_config('norva_carga.app_user', :'app_user', false)) s \g /dev/null

DO $$
DECLARE
    v_login text := current_setting('norva_carga.app_user');
    v_schema text;
BEGIN
    FOR v_schema IN
        SELECT n.nspname FROM pg_catalog.pg_namespace n
         WHERE n.nspname IN ('compat', 'norva', 'norva_fis', 'norva_pcp', 'norva_pec', 'norva_ven',
                             'norva_mat', 'norva_rh')
            OR n.nspname LIKE 'pkg\_%'
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO norva_user', v_schema);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO norva_user', v_schema);
        EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO norva_user', v_schema);
        EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO norva_user', v_schema);
    END LOOP;

    -- Before the role is enabled the login reads the host's session rows and may have an error translated.
    EXECUTE format('GRANT USAGE ON SCHEMA norva, pkg_erro TO %I', v_login);
    EXECUTE format('GRANT SELECT, INSERT, DELETE ON norva.norva_session TO %I', v_login);
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE norva.sq_norva_session TO %I', v_login);
END
$$;

RESET norva_carga.app_user;

-- Rights of the users are kept by the administration, never by the application.
REVOKE INSERT, UPDATE, DELETE ON norva.usuario_direito, norva.usuario_empresa FROM norva_user;

-- The password check and its bookkeeping stay the owner's alone.
REVOKE ALL ON SCHEMA norva_seguranca FROM norva_user;
REVOKE ALL ON ALL TABLES IN SCHEMA norva_seguranca FROM norva_user;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA norva_seguranca FROM norva_user;
