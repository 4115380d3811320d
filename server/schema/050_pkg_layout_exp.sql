-- Export and label layouts, and package PKG_LAYOUT_EXP.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_ven.sq_layout_exp;

CREATE TABLE norva_ven.layout_exp (
    id_layout_exp          numeric(10) PRIMARY KEY,
    descricao              varchar(100) NOT NULL,
    prefixo                varchar(20),
    extensao               varchar(10),
    tipo                   varchar(1),
    id_idioma              numeric(2),
    sql                    text,
    ativo                  numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    novo_layout            numeric(1) DEFAULT 0,
    layout_etiqueta        text,
    layout_etiqueta_300dpi text,
    layout_etiqueta_600dpi text,
    data_cadastro          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
    data_utilizacao        timestamp(0)
);

CREATE SCHEMA IF NOT EXISTS pkg_layout_exp;

-- Stamps the layout as used now (server time); an unknown layout is left alone, as Oracle's UPDATE did.
-- Layouts are read-only to the application role: the stamp is written as the owner, and the role may
-- set no other column nor any other date.
CREATE OR REPLACE FUNCTION pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    UPDATE norva_ven.layout_exp
       SET data_utilizacao = localtimestamp(0)
     WHERE id_layout_exp = p_id_layout_exp;
END
$$;
REVOKE ALL ON FUNCTION pkg_layout_exp.setar_data_utilizacao(numeric) FROM PUBLIC;

-- A text as the hexadecimal of its UTF-16LE bytes (upper case, four digits a character, surrogate pairs
-- for characters outside the basic plane): what a label column read with "<<UNICODE ...>>" carries, so
-- that accented and other characters reach the printer whatever the workstation's code page.
CREATE OR REPLACE FUNCTION pkg_layout_exp.texto_hex_utf16le(p_texto text)
RETURNS text
LANGUAGE plpgsql
IMMUTABLE
AS $$
DECLARE
    v_saida  text := '';
    v_codigo integer;
    v_unidade integer;
    v_unidades integer[];
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    END IF;
    FOR i IN 1 .. length(p_texto) LOOP
        v_codigo := ascii(substr(p_texto, i, 1));
        IF v_codigo > 65535 THEN
            v_unidades := ARRAY[55296 + ((v_codigo - 65536) >> 10), 56320 + ((v_codigo - 65536) & 1023)];
        ELSE
            v_unidades := ARRAY[v_codigo];
        END IF;
        FOREACH v_unidade IN ARRAY v_unidades LOOP
            v_saida := v_saida || upper(lpad(to_hex(v_unidade & 255), 2, '0') || lpad(to_hex(v_unidade >> 8), 2, '0'));
        END LOOP;
    END LOOP;
    RETURN v_saida;
END
$$;
