-- Package PKG_ERRO: the wording shown to the user for an error raised by the server.
--
-- The text received is the client's error message: "<message>", possibly followed by lines
-- "DETAIL:  ...", "HINT:  ...", "CONTEXT:  ..."; libpq's own form begins with a severity prefix
-- ("ERROR:  <message>"), which is left out of the wording.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SCHEMA IF NOT EXISTS pkg_erro;

CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text)
RETURNS text
LANGUAGE plpgsql
IMMUTABLE
AS $$
DECLARE
    v_linhas    text[];
    v_linha     text;
    v_principal text := NULL;
    v_detalhe   text := '';
    v_fim       boolean := false;
    m           text[];
    d           text[];
BEGIN
    IF p_erro IS NULL THEN
        RETURN NULL;
    END IF;

    IF p_erro ~* '(server closed the connection unexpectedly|no connection to the server|terminating connection'
                 '|could not connect to server|connection to server .* failed|could not receive data from server'
                 '|could not send data to server|ORA-03113|ORA-03114|ORA-03135|ORA-12541)' THEN
        RETURN 'A conexão com o servidor de banco de dados foi perdida. Feche o sistema e entre novamente.';
    END IF;

    -- The message proper runs up to the first tagged line; DETAIL tells which key or table.
    v_linhas := pg_catalog.regexp_split_to_array(p_erro, E'\r?\n');
    FOREACH v_linha IN ARRAY v_linhas LOOP
        IF v_linha ~ '^(DETAIL|HINT|CONTEXT|QUERY|STATEMENT|LOCATION|LINE [0-9]+):' THEN
            v_fim := true;
            IF v_linha ~ '^DETAIL:' AND v_detalhe = '' THEN
                v_detalhe := pg_catalog.regexp_replace(v_linha, '^DETAIL:\s*', '');
            END IF;
        ELSIF NOT v_fim THEN
            IF v_principal IS NULL THEN
                v_principal := pg_catalog.regexp_replace(v_linha, '^(ERROR|ERRO|FATAL|PANIC):\s*', '');
            ELSE
                v_principal := v_principal || E'\n' || v_linha;
            END IF;
        END IF;
    END LOOP;
    v_principal := pg_catalog.rtrim(coalesce(v_principal, ''), E'\r\n');

    m := pg_catalog.regexp_match(v_principal, 'duplicate key value violates unique constraint "([^"]+)"');
    IF m IS NOT NULL THEN
        RETURN format('Registro duplicado: já existe um registro com esta chave (%s).', m[1]);
    END IF;

    m := pg_catalog.regexp_match(v_principal,
            'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"');
    IF m IS NOT NULL THEN
        d := pg_catalog.regexp_match(v_detalhe, 'Key \((.*)\)=\((.*)\) is not present in table "([^"]+)"');
        IF d IS NOT NULL THEN
            RETURN format('Registro pai não encontrado: o valor %s de %s não existe na tabela %s (%s).',
                          d[2], d[1], d[3], m[2]);
        END IF;
        RETURN format('Registro pai não encontrado: o valor informado não existe na tabela de origem (%s).', m[2]);
    END IF;

    m := pg_catalog.regexp_match(v_principal,
            'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"');
    IF m IS NOT NULL THEN
        RETURN format('Registro filho encontrado: este registro de %s não pode ser excluído nem ter sua chave '
                      'alterada, pois é utilizado na tabela %s (%s).', m[1], m[3], m[2]);
    END IF;

    m := pg_catalog.regexp_match(v_principal,
            'null value in column "([^"]+)"(?: of relation "([^"]+)")? violates not-null constraint');
    IF m IS NOT NULL THEN
        IF m[2] IS NOT NULL THEN
            RETURN format('O campo %s da tabela %s deve ser preenchido.', upper(m[1]), m[2]);
        END IF;
        RETURN format('O campo %s deve ser preenchido.', upper(m[1]));
    END IF;

    m := pg_catalog.regexp_match(v_principal, 'new row for relation "([^"]+)" violates check constraint "([^"]+)"');
    IF m IS NOT NULL THEN
        RETURN format('Valor não permitido na tabela %s (%s).', m[1], m[2]);
    END IF;

    m := pg_catalog.regexp_match(v_principal, 'value too long for type character(?: varying)?\(([0-9]+)\)');
    IF m IS NOT NULL THEN
        RETURN format('Valor maior que o tamanho do campo (máximo de %s caracteres).', m[1]);
    END IF;

    -- RAISE_APPLICATION_ERROR and the other Oracle-coded errors: the user sees the message alone.
    m := pg_catalog.regexp_match(v_principal, 'ORA-[0-9]{5}: (.*)$');
    IF m IS NOT NULL THEN
        RETURN m[1];
    END IF;

    RETURN p_erro;
END
$$;
