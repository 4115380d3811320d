-- Package PKG_HISTORICO_ABERTURA_CAMARA: the chamber openings of a slaughter line and date, and the
-- items (half carcasses) of an opening. Both routines may run again, from any number of stations at
-- once: what exists is left as it is and only what is missing is created.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SCHEMA IF NOT EXISTS pkg_historico_abertura_camara;

-- The chamber where a half hangs: band 1 by the carcass's address, band 2 by its own address or,
-- without one, by the carcass's.
CREATE OR REPLACE FUNCTION pkg_historico_abertura_camara.endereco_banda(
    p_id_endereco_almoxarifado numeric, p_id_endereco_almoxarifado_b numeric, p_banda numeric)
RETURNS numeric
LANGUAGE sql
IMMUTABLE
AS $$
    SELECT CASE WHEN p_banda = 1 THEN p_id_endereco_almoxarifado
                ELSE COALESCE(p_id_endereco_almoxarifado_b, p_id_endereco_almoxarifado) END
$$;

-- One opening per chamber that holds halves of the line's slaughter of that date. A new opening
-- takes the chamber's maturation flag; everything else is the inspector's to fill in.
CREATE OR REPLACE FUNCTION pkg_historico_abertura_camara.gera_historico_abertura_camara(
    p_id_linha_producao numeric, p_data_abate timestamp)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_data_abate timestamp(0) := date_trunc('day', p_data_abate);
BEGIN
    IF p_id_linha_producao IS NULL OR v_data_abate IS NULL THEN
        RETURN;
    END IF;
    INSERT INTO norva_pec.historico_abertura_camara (id_linha_producao, id_camara, data_abate, maturacao)
    SELECT p_id_linha_producao, c.id_camara, v_data_abate, c.maturacao
      FROM norva_mat.camara c
     WHERE c.id_camara IN (
               SELECT e.id_camara
                 FROM norva_pec.registro_abate r
                 CROSS JOIN (VALUES (1), (2)) b (banda)
                 JOIN norva_mat.endereco_almoxarifado e
                   ON e.id_endereco_almoxarifado = pkg_historico_abertura_camara.endereco_banda(
                          r.id_endereco_almoxarifado, r.id_endereco_almoxarifado_b, b.banda)
                WHERE r.id_linha_producao = p_id_linha_producao
                  AND r.data_abate = v_data_abate)
     ORDER BY c.codigo_camara
        ON CONFLICT ON CONSTRAINT historico_abertura_camara_dia DO NOTHING;
END
$$;

-- One item per half carcass of the opening's line and date hanging in the opening's chamber. A new
-- item starts with the half's destination and the classification of the server
-- (pkg_registro_abate.resultado_meia) before any pH.
CREATE OR REPLACE FUNCTION pkg_historico_abertura_camara.gera_hist_abertura_camara_item(
    p_id_historico_abertura_camara numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    INSERT INTO norva_pec.historico_abertura_camara_item
           (id_historico_abertura_camara, id_registro_abate, banda,
            resultado_classificacao, desclassificado_ph, id_destino_abate)
    SELECT h.id_historico_abertura_camara, r.id_registro_abate, b.banda,
           m.resultado_classificacao, m.desclassificado_ph, m.id_destino_abate
      FROM norva_pec.historico_abertura_camara h
      JOIN norva_pec.registro_abate r
        ON r.id_linha_producao = h.id_linha_producao
       AND r.data_abate = h.data_abate
      CROSS JOIN (VALUES (1), (2)) b (banda)
      JOIN norva_mat.endereco_almoxarifado e
        ON e.id_endereco_almoxarifado = pkg_historico_abertura_camara.endereco_banda(
               r.id_endereco_almoxarifado, r.id_endereco_almoxarifado_b, b.banda)
      CROSS JOIN LATERAL pkg_registro_abate.resultado_meia(r.id_registro_abate, b.banda, NULL) m
     WHERE h.id_historico_abertura_camara = p_id_historico_abertura_camara
       AND e.id_camara = h.id_camara
       AND NOT EXISTS (SELECT 1
                         FROM norva_pec.historico_abertura_camara_item i
                        WHERE i.id_historico_abertura_camara = h.id_historico_abertura_camara
                          AND i.id_registro_abate = r.id_registro_abate
                          AND i.banda = b.banda)
     ORDER BY r.sequencia_abate, b.banda
        ON CONFLICT ON CONSTRAINT hist_abertura_camara_item_meia DO NOTHING;
END
$$;
