-- Package PKG_NORVA: the session's current company and the rights of the database user.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SCHEMA IF NOT EXISTS pkg_norva;

-- The current company is the package variable pkg_norva.v_empresa; company 1 until a company is set.
CREATE OR REPLACE FUNCTION pkg_norva.set_empresa(p_codigo_empresa numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM pg_catalog.set_config('pkg_norva.v_empresa', coalesce(p_codigo_empresa::text, ''), false);
END
$$;

CREATE OR REPLACE FUNCTION pkg_norva.get_empresa()
RETURNS numeric
LANGUAGE plpgsql
STABLE
AS $$
BEGIN
    RETURN coalesce(nullif(pg_catalog.current_setting('pkg_norva.v_empresa', true), '')::numeric, 1);
END
$$;

-- 1 when the session's database user may not insert (update, delete), else 0.
CREATE OR REPLACE FUNCTION pkg_norva.get_no_insert()
RETURNS numeric
LANGUAGE sql
STABLE
AS $$
    SELECT coalesce((SELECT d.no_insert FROM norva.usuario_direito d WHERE d.usuario = session_user), 0)
$$;

CREATE OR REPLACE FUNCTION pkg_norva.get_no_update()
RETURNS numeric
LANGUAGE sql
STABLE
AS $$
    SELECT coalesce((SELECT d.no_update FROM norva.usuario_direito d WHERE d.usuario = session_user), 0)
$$;

CREATE OR REPLACE FUNCTION pkg_norva.get_no_delete()
RETURNS numeric
LANGUAGE sql
STABLE
AS $$
    SELECT coalesce((SELECT d.no_delete FROM norva.usuario_direito d WHERE d.usuario = session_user), 0)
$$;
