-- Package PKG_REGISTRO_ABATE: the classification of a half carcass at chamber opening.
--
-- The rule, for one half (slaughter record and band) and its pH:
--   1. The half's destination is the one given at slaughter: ID_DESTINO_ABATE of the carcass for
--      band 1, ID_DESTINO_ABATE_B (or, empty, the carcass's) for band 2. Every classification
--      starts again from it, so a disqualification that goes away gives the destination back.
--   2. The pH disqualifies when that destination asks for it (DESCLASSIFICA_PH = 1), a pH was
--      recorded and it lies below PH_MINIMO or above LIMITE_PH (an empty limit does not bound).
--   3. The half is disqualified ("NE") when the pH disqualifies, when a manual anomaly of the
--      carcass concerns it (band "A" for band 1, "B" for band 2, "AB" for both) with result "NE",
--      or when the carcass was already disqualified at slaughter (its RESULTADO_CLASSIFICACAO "NE").
--      A disqualified half goes to the destination's ID_DESTINO_DESCLASSIFICACAO (it stays where it
--      is when there is none); DESCLASSIFICADO_PH is 1 only when the pH was the cause.
--   4. Otherwise the half is sound and takes its destination's RESULTADO_CLASSIFICACAO: "EX" for
--      the export lists, "NR" for destinations without restriction (internal market).
--   5. A carcass without a destination keeps its slaughter result unless disqualified by rule 3.
--
-- The rule runs when an item's pH changes (trigger), when a manual anomaly is added, changed or
-- removed (trigger), when the client calls CLASSIFICA_PH, and for every new item of an opening.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SCHEMA IF NOT EXISTS pkg_registro_abate;

CREATE OR REPLACE FUNCTION pkg_registro_abate.resultado_meia(
    p_id_registro_abate numeric, p_banda numeric, p_valor_ph numeric,
    OUT resultado_classificacao varchar, OUT desclassificado_ph numeric, OUT id_destino_abate numeric)
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
    r          norva_pec.registro_abate%ROWTYPE;
    d          norva_pec.destino_abate%ROWTYPE;
    v_ph_fora  boolean;
    v_anomalia boolean;
BEGIN
    SELECT * INTO r FROM norva_pec.registro_abate WHERE registro_abate.id_registro_abate = p_id_registro_abate;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT * INTO d
      FROM norva_pec.destino_abate
     WHERE destino_abate.id_destino_abate =
           CASE WHEN p_banda = 1 THEN r.id_destino_abate ELSE COALESCE(r.id_destino_abate_b, r.id_destino_abate) END;

    v_ph_fora := COALESCE(d.desclassifica_ph = 1 AND p_valor_ph IS NOT NULL
                          AND (p_valor_ph < d.ph_minimo OR p_valor_ph > d.limite_ph), false);
    v_anomalia := EXISTS (SELECT 1
                            FROM norva_pec.historico_anomalia a
                           WHERE a.id_registro_abate = p_id_registro_abate
                             AND a.manual = 1
                             AND a.resultado_classificacao = 'NE'
                             AND a.banda IN ('AB', CASE WHEN p_banda = 1 THEN 'A' ELSE 'B' END));

    desclassificado_ph := CASE WHEN v_ph_fora THEN 1 ELSE 0 END;
    IF v_ph_fora OR v_anomalia OR r.resultado_classificacao = 'NE' THEN
        resultado_classificacao := 'NE';
        id_destino_abate := COALESCE(d.id_destino_desclassificacao, d.id_destino_abate);
    ELSIF d.id_destino_abate IS NOT NULL THEN
        resultado_classificacao := d.resultado_classificacao;
        id_destino_abate := d.id_destino_abate;
    ELSE
        resultado_classificacao := r.resultado_classificacao;
    END IF;
END
$$;

-- Classifies the half (band 1 or 2) or both halves (band 0) of a carcass again, in every opening
-- that holds them, from the pH recorded there.
CREATE OR REPLACE FUNCTION pkg_registro_abate.classifica_ph(p_id_registro_abate numeric, p_banda numeric)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE norva_pec.historico_abertura_camara_item i
       SET (resultado_classificacao, desclassificado_ph, id_destino_abate) =
           (SELECT m.resultado_classificacao, m.desclassificado_ph, m.id_destino_abate
              FROM pkg_registro_abate.resultado_meia(i.id_registro_abate, i.banda, i.valor_ph) m)
     WHERE i.id_registro_abate = p_id_registro_abate
       AND (COALESCE(p_banda, 0) = 0 OR i.banda = p_banda);
END
$$;

-- A pH written into an item classifies that item in the same statement, so the row read back
-- already carries the result.
CREATE OR REPLACE FUNCTION pkg_registro_abate.tg_item_classifica()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    m record;
BEGIN
    SELECT * INTO m FROM pkg_registro_abate.resultado_meia(NEW.id_registro_abate, NEW.banda, NEW.valor_ph);
    NEW.resultado_classificacao := m.resultado_classificacao;
    NEW.desclassificado_ph := m.desclassificado_ph;
    NEW.id_destino_abate := m.id_destino_abate;
    RETURN NEW;
END
$$;

CREATE TRIGGER tg_hist_abertura_camara_item_ph
    BEFORE UPDATE OF valor_ph ON norva_pec.historico_abertura_camara_item
    FOR EACH ROW
    WHEN (OLD.valor_ph IS DISTINCT FROM NEW.valor_ph)
    EXECUTE FUNCTION pkg_registro_abate.tg_item_classifica();

-- A manual anomaly added, changed or removed classifies the halves it concerns.
CREATE OR REPLACE FUNCTION pkg_registro_abate.tg_anomalia_classifica()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.manual = 1 THEN
        PERFORM pkg_registro_abate.classifica_ph(OLD.id_registro_abate,
                                                 CASE OLD.banda WHEN 'A' THEN 1 WHEN 'B' THEN 2 ELSE 0 END);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.manual = 1 THEN
        PERFORM pkg_registro_abate.classifica_ph(NEW.id_registro_abate,
                                                 CASE NEW.banda WHEN 'A' THEN 1 WHEN 'B' THEN 2 ELSE 0 END);
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER tg_historico_anomalia_classifica
    AFTER INSERT OR UPDATE OR DELETE ON norva_pec.historico_anomalia
    FOR EACH ROW
    EXECUTE FUNCTION pkg_registro_abate.tg_anomalia_classifica();
