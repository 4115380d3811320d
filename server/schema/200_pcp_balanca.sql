-- Station devices: scale models, the device parameters of each workstation (scale, barcode readers,
-- pH meter, classification equipment, label printers) and its scale items; package
-- PKG_PARAMETRO_BALANCA_ITEM.

-- Names in this file resolve the same whatever the login's settings.
SET search_path = pg_catalog, public;

CREATE SEQUENCE norva_pcp.sq_balanca;
CREATE SEQUENCE norva_pcp.sq_parametro_balanca;
CREATE SEQUENCE norva_pcp.sq_parametro_balanca_item;

-- Scale models: how each one frames its weight strings by default.
CREATE TABLE norva_pcp.balanca (
    id_balanca                 numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_balanca'),
    nome_modelo_balanca        varchar(60) NOT NULL,
    rotina                     varchar(1),
    forma_envio_peso           numeric(1),
    posicao_inicio_seq_pesagem numeric(3),
    tamanho_seq_pesagem        numeric(3)
);

-- One row per company and workstation. The scale columns here are the station's defaults; each
-- scale item may override them.
CREATE TABLE norva_pcp.parametro_balanca (
    id_parametro_balanca           numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_parametro_balanca'),
    codigo_empresa                 numeric(4) NOT NULL,
    estacao                        varchar(60) NOT NULL,
    balanca                        varchar(60),
    -- scale
    armazena_buffer                numeric(1),
    bits_dados                     numeric(1),
    bits_parada                    numeric(2,1),
    bits_segundos                  numeric(6),
    caracter_estab                 varchar(5),
    caracter_zerada                varchar(5),
    casas_decimais_arredonda_peso  numeric(1),
    controle_fluxo                 varchar(10),
    fim_string                     numeric(3),
    inicio_string                  numeric(3),
    intervalo_peso                 numeric(6),
    mascara_string_peso            varchar(60),
    numero_decimais                numeric(2),
    paridade                       varchar(10),
    porta                          varchar(100),
    posicoes_estab                 numeric(3),
    posicoes_peso                  numeric(3),
    quantidade_verificacao_peso    numeric(3),
    sleep                          numeric(6),
    tamanho_string                 numeric(3),
    utiliza_estabilizacao_balanca  numeric(1),
    utiliza_estabilizacao_balancao numeric(1),
    variacao_verificacao_peso      numeric(10,3),
    -- barcode or RFID reader
    porta_leitor                   varchar(100),
    tipo_leitor                    varchar(1),
    string_inicio_leitor           varchar(20),
    string_fim_leitor              varchar(20),
    bits_segundos_leitor           numeric(6),
    bits_dados_leitor              numeric(1),
    bits_parada_leitor             numeric(2,1),
    paridade_leitor                varchar(10),
    controle_fluxo_leitor          varchar(10),
    enviar_feedback_leitor_serial  numeric(1),
    utiliza_rfid                   numeric(1),
    -- second reader
    ativa_leitor_2                 numeric(1),
    tipo_leitor_2                  varchar(1),
    porta_leitor_2                 varchar(100),
    bits_segundos_leitor_2         numeric(6),
    bits_dados_leitor_2            numeric(1),
    paridade_leitor_2              varchar(10),
    bits_parada_leitor_2           numeric(2,1),
    controle_fluxo_leitor_2        varchar(10),
    tamanho_string_leitor_2        numeric(3),
    string_inicio_leitor_2         varchar(20),
    string_fim_leitor_2            varchar(20),
    env_feedback_leitor_serial_2   numeric(1),
    -- pH meter
    utiliza_leitor_ph              numeric(1),
    tipo_leitor_ph                 varchar(1),
    porta_leitor_ph                varchar(100),
    bits_segundos_leitor_ph        numeric(6),
    bits_dados_leitor_ph           numeric(1),
    bits_parada_leitor_ph          numeric(2,1),
    paridade_leitor_ph             varchar(10),
    controle_fluxo_leitor_ph       varchar(10),
    string_inicio_leitor_ph        varchar(20),
    string_fim_leitor_ph           varchar(20),
    tamanho_string_leitor_ph       numeric(3),
    tamanho_medicao_ph             numeric(3),
    posicao_inicio_medicao_ph      numeric(3),
    numero_decimais_medicao_ph     numeric(2),
    -- carcass classification equipment
    equip_clas_utiliza             numeric(1),
    equip_clas_confirmacao_auto    numeric(1),
    equip_clas_carc_ini_str        varchar(20),
    equip_clas_carc_fim_str        varchar(20),
    equip_clas_porta               varchar(100),
    equip_clas_bits_segundos       numeric(6),
    equip_clas_bits_dados          numeric(1),
    equip_clas_paridade            varchar(10),
    equip_clas_bits_parada         numeric(2,1),
    equip_clas_controle_fluxo      varchar(10),
    equip_clas_inicio_toucinho     numeric(4),
    equip_clas_tamanho_toucinho    numeric(4),
    equip_clas_inicio_lombo        numeric(4),
    equip_clas_tamanho_lombo       numeric(4),
    equip_clas_inicio_pcm          numeric(4),
    equip_clas_tamanho_pcm         numeric(4),
    -- station
    usa_spool_impressao_etiqueta   numeric(1),
    terminal_sem_porta_serial      numeric(1),
    trocar_prod_balanca_zerada     numeric(1),
    porta_impressora_1             varchar(100),
    porta_impressora_2             varchar(100),
    terminal_dif                   numeric(4),
    CONSTRAINT parametro_balanca_estacao UNIQUE (codigo_empresa, estacao)
);

-- The scales a station may use; the default one (PADRAO = 1) is taken when none is chosen.
-- Null scale columns fall back to the station's.
CREATE TABLE norva_pcp.parametro_balanca_item (
    id_parametro_balanca_item      numeric(10) PRIMARY KEY DEFAULT nextval('norva_pcp.sq_parametro_balanca_item'),
    id_parametro_balanca           numeric(10) NOT NULL
                                   REFERENCES norva_pcp.parametro_balanca ON DELETE CASCADE,
    id_balanca                     numeric(10) REFERENCES norva_pcp.balanca,
    padrao                         numeric(1),
    comunicacao                    varchar(1),
    ip                             varchar(100),
    ip_porta                       numeric(5),
    detectar_porta_serial          numeric(1),
    comando_leitura_balanca        numeric(4),
    protocolo_captura_peso         numeric(2),
    tamanho_buffer                 numeric(4),
    forma_envio_peso               numeric(1),
    posicao_inicio_seq_pesagem     numeric(3),
    tamanho_seq_pesagem            numeric(3),
    armazena_buffer                numeric(1),
    bits_dados                     numeric(1),
    bits_parada                    numeric(2,1),
    bits_segundos                  numeric(6),
    caracter_estab                 varchar(5),
    caracter_zerada                varchar(5),
    casas_decimais_arredonda_peso  numeric(1),
    controle_fluxo                 varchar(10),
    fim_string                     numeric(3),
    inicio_string                  numeric(3),
    intervalo_peso                 numeric(6),
    mascara_string_peso            varchar(60),
    numero_decimais                numeric(2),
    paridade                       varchar(10),
    porta                          varchar(100),
    posicoes_estab                 numeric(3),
    posicoes_peso                  numeric(3),
    quantidade_verificacao_peso    numeric(3),
    sleep                          numeric(6),
    tamanho_string                 numeric(3),
    utiliza_estabilizacao_balanca  numeric(1),
    variacao_verificacao_peso      numeric(10,3)
);
CREATE INDEX parametro_balanca_item_estacao ON norva_pcp.parametro_balanca_item (id_parametro_balanca);

CREATE SCHEMA IF NOT EXISTS pkg_parametro_balanca_item;

-- Records the serial port where the station found its scale; an unknown item is left alone. The
-- station's device parameters are read-only to the application role: the port is written as the
-- owner, and the role may change no other parameter.
CREATE OR REPLACE FUNCTION pkg_parametro_balanca_item.setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta text)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    UPDATE norva_pcp.parametro_balanca_item
       SET porta = p_porta
     WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
END
$$;
REVOKE ALL ON FUNCTION pkg_parametro_balanca_item.setar_porta_serial_balanca(numeric, text) FROM PUBLIC;
