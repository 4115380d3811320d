-- What two stations doing the same thing to one half at the same moment leave on the server.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

-- A reason of disqualification is added to a half once: when two stations add it at the same moment,
-- the second is refused and its screen shows the first one's.
CREATE UNIQUE INDEX historico_anomalia_manual_motivo
    ON norva_pec.historico_anomalia (id_registro_abate, banda, motivo_desclassificacao) WHERE manual = 1;
