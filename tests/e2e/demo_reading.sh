#!/usr/bin/env bash
# End to end: the host loads the library, shows the chamber-opening list, opens the pH entry of the
# first opening, and one barcode and one pH reading come through pseudo-terminals from the device
# simulators; the server stores the pH, stamps the collection times and classifies the half, and the
# reloaded row shows it. Runs against the private cluster of scripts/test.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/pg.sh"
source "$root/scripts/lib/demo.sh"
source "$root/scripts/lib/station.sh"
[[ -n ${NORVA_PGHOST:-} ]] || { echo "run through scripts/test: the private cluster is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/norva-e2e.XXXXXX)
db=e2e_$$
cleanup() {
  station_stop
  pg_superuser_psql -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

export NORVA_DEMO_BALANCA_PORTA=$((30000 + $$ % 20000))
station_start "$build" "$work"
pg_superuser_psql -d postgres -c "CREATE DATABASE $db TEMPLATE $NORVA_PGTEMPLATE" >/dev/null
demo_load "$db"
station_config "$work" "$db"
(unset NORVA_SERVER NORVA_USER_NAME NORVA_PASSWORD NORVA_ROLE_PASSWORD
 QT_QPA_PLATFORM=offscreen timeout 180 "$build/bin/norva-host" --screenshot "$work/tela.png" \
   --barcode-fifo "$work/barcode.in" --ph-fifo "$work/ph.in")

[[ -s $work/tela.png ]] || { echo "no picture of the screen" >&2; exit 1; }
cp "$work/tela.png" "$build/e2e-digitacao-ph.png"   # kept for a look
result=$(pg_superuser_psql -d "$db" -At -c "
  SELECT i.valor_ph || ' ' || i.resultado_classificacao || ' '
         || (h.data_inicio_coleta IS NOT NULL AND h.data_fim_coleta IS NOT NULL)
    FROM norva_pec.historico_abertura_camara_item i
    JOIN norva_pec.historico_abertura_camara h USING (id_historico_abertura_camara)
   WHERE i.valor_ph IS NOT NULL")
echo "stored: $result"
[[ $result == "5.82 "??" true" ]] || { echo "expected one half with pH 5.82, a classification and both collection times" >&2; exit 1; }
