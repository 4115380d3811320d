-- Whether the pH entry screen shows the live chamber view beside the items (1) or not (0).

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

ALTER TABLE norva.config_norva ADD COLUMN mostra_painel_camara numeric(1) NOT NULL DEFAULT 0
    CHECK (mostra_painel_camara IN (0, 1));
