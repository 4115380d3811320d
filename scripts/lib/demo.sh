# The demo plant (server/demo/planta.sql) loaded into a database of the private cluster.
# Sourced after scripts/lib/pg.sh; the cluster runs and the database holds server/schema.
#
#   demo_load DBNAME
#
# Settings taken from the environment when set:
#   NORVA_DEMO_LEITOR, NORVA_DEMO_PH   ports of the barcode reader and pH meter (device path or a
#                                      name of PORTAS.INI; COM1 and COM2 when unset)
#   NORVA_DEMO_BALANCA_SERIAL          the serial scale's port (COM3 when unset), the station's default
#   NORVA_DEMO_BALANCA_IP, NORVA_DEMO_BALANCA_PORTA   the TCP scale (127.0.0.1:9100 when unset)
#   NORVA_DEMO_DATA_ABATE              slaughter date dd/mm/yyyy (today when unset)
#   NORVA_DEMO_PESAGEM                 "A" switches weighing at chamber opening on (off when unset;
#                                      scripts/run sets "A")
#   NORVA_USER_NAME, NORVA_PASSWORD    the application login (pg_load_template exports both); the
#                                      SUPERVISOR login gets the same password

# The station name as the client computes it: ClientName when it has 4 characters or more, else the
# host name in upper case, at most 15 characters.
demo_station_name() {
  local name=${ClientName:-}
  if [[ ${#name} -lt 4 ]]; then
    name=$(hostname)
    name=${name^^}
  fi
  printf '%s' "${name:0:15}"
}

# A psql variable line; a quote inside the value is doubled, as psql reads it back.
demo_psql_var() {
  printf "\\set %s '%s'\n" "$1" "${2//\'/\'\'}"
}

demo_load() {
  local db=$1 root vars rc
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  vars=$(mktemp)
  chmod 600 "$vars"
  # Values reach psql through a private file: a password never shows on a command line.
  {
    demo_psql_var estacao "$(demo_station_name)"
    demo_psql_var porta_leitor "${NORVA_DEMO_LEITOR:-COM1}"
    demo_psql_var porta_ph "${NORVA_DEMO_PH:-COM2}"
    demo_psql_var balanca_serial "${NORVA_DEMO_BALANCA_SERIAL:-COM3}"
    demo_psql_var balanca_ip "${NORVA_DEMO_BALANCA_IP:-127.0.0.1}"
    demo_psql_var balanca_porta "${NORVA_DEMO_BALANCA_PORTA:-9100}"
    demo_psql_var data_abate "${NORVA_DEMO_DATA_ABATE:-}"
    demo_psql_var gerar_estoque_abate "${NORVA_DEMO_PESAGEM:-0}"
    demo_psql_var app_user "${NORVA_USER_NAME:-NORVA}"
    if [[ -n ${NORVA_PASSWORD:-} ]]; then demo_psql_var senha_usuario "$NORVA_PASSWORD"; fi
  } > "$vars"
  pg_superuser_psql -d "$db" -f "$vars" -f "$root/server/demo/planta.sql" >/dev/null
  rc=$?
  rm -f "$vars"
  return $rc
}

# demo_label_layout DBNAME KIND: makes the demo's new-style ("novo") or old-style ("antigo") classification
# layout the company's, one copy keyed by the carcass weighing, as the enterprise system's own screens would;
# the label run of norva-host (--label) prints with it.
demo_label_layout() {
  local db=$1 description
  case $2 in
    novo) description='ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (ZPL)' ;;
    antigo) description='ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (TEXTO)' ;;
    *) echo "demo_label_layout: novo or antigo, not $2" >&2; return 2 ;;
  esac
  pg_superuser_psql -d "$db" -v descricao="$description" >/dev/null <<'SQL'
UPDATE norva_pec.parametros p SET layout_etiqueta_classificacao = l.id_layout_exp,
       quantidade_etiquetas = 1, local_imp_etq_rastreabilidade = 1
  FROM norva_ven.layout_exp l WHERE l.descricao = :'descricao' AND p.codigo_empresa = 1;
SQL
}
