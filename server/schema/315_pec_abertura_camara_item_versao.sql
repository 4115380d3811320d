-- The version of an opening's item as the pH entry screen shows it: the transaction that last wrote the
-- item or a row the screen reads with it (carcass, lot, D.I.A., hot weighing, destinations). After a
-- reading the screen fetches only the items written since its last load instead of all of them.
--
-- A load remembers the oldest transaction still running when it began (the snapshot's xmin); an item
-- whose version is not older than that may have been written after the load, so it is fetched again.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

ALTER TABLE norva_pec.historico_abertura_camara_item
    ADD COLUMN versao xid8 NOT NULL DEFAULT pg_catalog.pg_current_xact_id();
CREATE INDEX hist_abertura_camara_item_versao
    ON norva_pec.historico_abertura_camara_item (id_historico_abertura_camara, versao);

CREATE OR REPLACE FUNCTION norva_pec.tg_item_versao()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    NEW.versao := pg_catalog.pg_current_xact_id();
    RETURN NEW;
END
$$;

CREATE TRIGGER tg_hist_abertura_camara_item_versao
    BEFORE UPDATE ON norva_pec.historico_abertura_camara_item
    FOR EACH ROW
    EXECUTE FUNCTION norva_pec.tg_item_versao();

-- A row read with the items changed: the items that show it get a new version (through the trigger
-- above). Rows of these tables cannot be deleted while an item refers to them.
CREATE OR REPLACE FUNCTION norva_pec.tg_versao_itens_lidos()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    CASE TG_TABLE_NAME
    WHEN 'registro_abate' THEN
        UPDATE norva_pec.historico_abertura_camara_item i SET versao = i.versao
         WHERE i.id_registro_abate IN (SELECT n.id_registro_abate FROM novos n);
    WHEN 'lote_abate' THEN
        UPDATE norva_pec.historico_abertura_camara_item i SET versao = i.versao
          FROM norva_pec.registro_abate r
         WHERE r.id_registro_abate = i.id_registro_abate
           AND r.id_lote_abate IN (SELECT n.id_lote_abate FROM novos n);
    WHEN 'dia' THEN
        UPDATE norva_pec.historico_abertura_camara_item i SET versao = i.versao
          FROM norva_pec.registro_abate r
         WHERE r.id_registro_abate = i.id_registro_abate
           AND r.id_dia IN (SELECT n.id_dia FROM novos n);
    WHEN 'carcaca_pesagem' THEN
        UPDATE norva_pec.historico_abertura_camara_item i SET versao = i.versao
          FROM norva_pec.registro_abate r
         WHERE r.id_registro_abate = i.id_registro_abate
           AND r.id_carcaca_pesagem IN (SELECT n.id_carcaca_pesagem FROM novos n);
    WHEN 'destino_abate' THEN
        UPDATE norva_pec.historico_abertura_camara_item i SET versao = i.versao
          FROM norva_pec.registro_abate r
         WHERE r.id_registro_abate = i.id_registro_abate
           AND (i.id_destino_abate IN (SELECT n.id_destino_abate FROM novos n)
                OR r.procedencia_final IN (SELECT n.id_destino_abate FROM novos n)
                OR r.procedencia_final_b IN (SELECT n.id_destino_abate FROM novos n));
    END CASE;
    RETURN NULL;
END
$$;

CREATE TRIGGER tg_registro_abate_versao_itens
    AFTER UPDATE ON norva_pec.registro_abate
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION norva_pec.tg_versao_itens_lidos();
CREATE TRIGGER tg_lote_abate_versao_itens
    AFTER UPDATE ON norva_pec.lote_abate
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION norva_pec.tg_versao_itens_lidos();
CREATE TRIGGER tg_dia_versao_itens
    AFTER UPDATE ON norva_pec.dia
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION norva_pec.tg_versao_itens_lidos();
CREATE TRIGGER tg_carcaca_pesagem_versao_itens
    AFTER UPDATE ON norva_pec.carcaca_pesagem
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION norva_pec.tg_versao_itens_lidos();
CREATE TRIGGER tg_destino_abate_versao_itens
    AFTER UPDATE ON norva_pec.destino_abate
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION norva_pec.tg_versao_itens_lidos();
