-- The evidence behind a weight confirmed at chamber opening: the scale frames of the last second
-- before the confirm as the station received them, with the scale item, the station, the tare and
-- the user. Written in the confirm's transaction; a reversal leaves it in place.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

-- 1 keeps the evidence of every confirmed weighing and shows it in the reversal.
ALTER TABLE norva.config_norva ADD COLUMN guarda_evidencia_pesagem numeric(1) NOT NULL DEFAULT 0
    CHECK (guarda_evidencia_pesagem IN (0, 1));

CREATE SEQUENCE norva_pec.sq_evidencia_pesagem_carcaca;

-- LEITURAS_BALANCA: a JSON array, oldest first, of the frames the station received, one object each:
-- "chegada" (the station's clock, yyyy-mm-ddThh:mi:ss.zzz), "texto" (the frame as received, start and
-- end characters included), "peso" and "estavel" (what the parser read from it) and "processada" (0
-- when the parser could not read the frame and kept its previous weight). ID_QUARTEIO is the last
-- quarter the weighing made, which ties the evidence to that weighing's labels. DATA_HORA_TERMINAL is the
-- station's clock at the confirm, the reference of the frames' times; DATA_PESAGEM is the server's.
CREATE TABLE norva_pec.evidencia_pesagem_carcaca (
    id_evidencia_pesagem_carcaca numeric(12) PRIMARY KEY DEFAULT nextval('norva_pec.sq_evidencia_pesagem_carcaca'),
    id_hist_abertura_camara_item numeric(12) NOT NULL REFERENCES norva_pec.historico_abertura_camara_item,
    -- No foreign key: quarters are never deleted (a reversal marks them), and its check would lock, in
    -- every confirm, the quarter that the confirm has just made.
    id_quarteio                  numeric(12),
    id_registro_abate            numeric(10) NOT NULL,
    banda                        numeric(1) NOT NULL CHECK (banda IN (1, 2)),
    id_parametro_balanca_item    numeric(10),
    nome_terminal                varchar(60),
    peso_bruto                   numeric(12,3) NOT NULL,
    tara                         numeric(12,3) NOT NULL,
    peso_liquido                 numeric(12,3) NOT NULL,
    usuario_pesagem              varchar(128) NOT NULL,
    data_pesagem                 timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    data_hora_terminal           timestamp(3) NOT NULL,
    leituras_balanca             text NOT NULL
);
CREATE INDEX evidencia_pesagem_carcaca_item ON norva_pec.evidencia_pesagem_carcaca (id_hist_abertura_camara_item);
CREATE INDEX evidencia_pesagem_carcaca_registro ON norva_pec.evidencia_pesagem_carcaca (id_registro_abate, banda);

-- The evidence is only ever added to: a change or a removal is refused to everyone, the table's owner
-- and the superuser included, so that no mistake can erase what the scale sent. The trigger fires
-- even in a replica session, which skips ordinary triggers.
CREATE OR REPLACE FUNCTION norva_pec.tg_evidencia_pesagem_permanente()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RAISE EXCEPTION 'ORA-20010: A evidência da pesagem não pode ser alterada nem excluída.'
        USING ERRCODE = 'insufficient_privilege';
END
$$;

CREATE TRIGGER tg_evidencia_pesagem_permanente
    BEFORE UPDATE OR DELETE OR TRUNCATE ON norva_pec.evidencia_pesagem_carcaca
    FOR EACH STATEMENT
    EXECUTE FUNCTION norva_pec.tg_evidencia_pesagem_permanente();
ALTER TABLE norva_pec.evidencia_pesagem_carcaca ENABLE ALWAYS TRIGGER tg_evidencia_pesagem_permanente;
