#!/usr/bin/env bash
# End to end: the host loads the library, shows the chamber-opening list, opens the pH entry of the
# first opening, and one barcode and one pH reading come through pseudo-terminals from the device
# simulators; the server stores the pH, stamps the collection times and classifies the half, and the
# reloaded row shows it. With "weighing" the plant weighs: the barcode comes with the weighing open,
# the simulated rail scale (serial) settles, the automatic confirm writes the weight and the server the
# quarters, and the row shows the weight. With "sheets" the first two chamber openings are ticked and
# the collection sheet, the filled sheet and the pH check record are written as PDF files. With
# "label" two halves get second copies of their labels through the label dialog, with the new-style
# and the old-style layout, on the current printer of the private print system. Runs against the
# private cluster (and print system) of scripts/test.
set -euo pipefail
build=$1
mode=${2:-reading}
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
# The second-copy key lives in the weighing tool bar.
if [[ $mode == weighing || $mode == label ]]; then export NORVA_DEMO_PESAGEM=A; fi
station_start "$build" "$work"
pg_superuser_psql -d postgres -c "CREATE DATABASE $db TEMPLATE $NORVA_PGTEMPLATE" >/dev/null
demo_load "$db"
station_config "$work" "$db"
# Neither the simulators nor the server's processes hold a secret in their environment.
secrets=("$NORVA_PGSUPERPASS" "$NORVA_PASSWORD" "$NORVA_ROLE_PASSWORD")
for pid in "${station_pids[@]}" "$(head -n 1 "$NORVA_PGHOST/data/postmaster.pid")"; do
  for secret in "${secrets[@]}"; do
    if tr '\0' '\n' < "/proc/$pid/environ" | grep -qF -- "$secret"; then
      echo "process $pid ($(cat "/proc/$pid/comm")) has a secret in its environment" >&2; exit 1
    fi
  done
done
if [[ $mode == sheets ]]; then
  (unset NORVA_SERVER NORVA_USER_NAME
   QT_QPA_PLATFORM=offscreen timeout 180 "${without_secrets[@]}" "$build/bin/norva-host" --sheets "$work/planilhas") \
    | tee "$work/host.out"
  for file in planilha-coleta planilha-preenchida checagem-ph; do
    pages=$(pdfinfo "$work/planilhas/$file.pdf" | awk '/^Pages:/ {print $2}')
    grep -qx "$work/planilhas/$file.pdf: $pages pages" "$work/host.out" || { echo "$file.pdf: no line with its $pages pages" >&2; exit 1; }
    pdftotext -layout "$work/planilhas/$file.pdf" "$work/$file.txt"
  done
  # Both ticked chambers, each on its own pages, the second with its sanitary slaughters; the filled
  # sheet shows the recorded pH values, the blank one none; the check record sends approved
  # carcasses to the destination typed.
  for file in planilha-coleta planilha-preenchida checagem-ph; do
    for chamber in "CÂMARA 01 - RESFRIAMENTO" "CÂMARA 02 - RESFRIAMENTO"; do
      grep -qF "$chamber" "$work/$file.txt" || { echo "$file.pdf lacks $chamber" >&2; exit 1; }
    done
  done
  grep -qE 'Abate Sanit.rio +: +3' "$work/planilha-preenchida.txt" || { echo "the filled sheet lacks the sanitary slaughters" >&2; exit 1; }
  grep -qE ' 5,[4-9][0-9] ' "$work/planilha-preenchida.txt" || { echo "the filled sheet shows no pH" >&2; exit 1; }
  if grep -qE ' [56],[0-9][0-9] ' "$work/planilha-coleta.txt"; then echo "the collection sheet shows a pH" >&2; exit 1; fi
  grep -qE 'Aprovadas: +[0-9]+ +Destino: UE' "$work/checagem-ph.txt" || { echo "the check record lacks its destination" >&2; exit 1; }
  mkdir -p "$build/e2e-planilhas" && cp "$work/planilhas/"*.pdf "$build/e2e-planilhas/"   # kept for a look
  exit 0
fi

if [[ $mode == label ]]; then
  [[ -n ${NORVA_SINK_TRABALHOS:-} ]] || { echo "run through scripts/test: the private print system is needed" >&2; exit 1; }
  : > "$work/host.out"
  for kind in novo antigo; do
    demo_label_layout "$db" "$kind"
    (unset NORVA_SERVER NORVA_USER_NAME
     QT_QPA_PLATFORM=offscreen timeout 180 "${without_secrets[@]}" "$build/bin/norva-host" --label "$work/etiquetas") \
      | tee -a "$work/host.out"
  done
  # Two halves of band A, three pieces each: six new-style labels, then one old-style label per half.
  [[ $(ls "$work/etiquetas" | grep -c '^segunda-via-novo-0[1-6]\.zpl$') -eq 6 ]] || { echo "expected six new-style labels" >&2; exit 1; }
  [[ $(ls "$work/etiquetas" | grep -c '^segunda-via-antigo-0[12]\.txt$') -eq 2 ]] || { echo "expected two old-style labels" >&2; exit 1; }
  [[ $(grep -c '^'"$work"'/etiquetas/segunda-via-.*: [0-9]* bytes: ' "$work/host.out") -eq 8 ]] || { echo "expected one line per label" >&2; exit 1; }
  for piece in TRASEIRO "PONTA DE AGULHA" DIANTEIRO; do
    [[ $(cat "$work/etiquetas/"*.zpl | grep -c "\^FD$piece ") -eq 2 ]] || { echo "the new-style labels lack $piece of both halves" >&2; exit 1; }
    [[ $(cat "$work/etiquetas/"*.txt | grep -c -- "- $piece ") -eq 2 ]] || { echo "the old-style labels lack $piece of both halves" >&2; exit 1; }
  done
  if cat "$work/etiquetas/"* | grep -q 'BANDA *B'; then echo "band B was printed, though not chosen" >&2; exit 1; fi
  # Each half's old-style label: three pieces of three lines, CR LF after each.
  for file in "$work/etiquetas/"*.txt; do
    [[ $(grep -c $'\r$' "$file") -eq 9 ]] || { echo "$file: expected nine lines ending in CR LF" >&2; exit 1; }
  done
  # The layouts' use is recorded.
  used=$(pg_superuser_psql -d "$db" -At -c "SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL
                                             AND descricao LIKE 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA%'")
  [[ $used == 2 ]] || { echo "the use of both layouts was not recorded ($used)" >&2; exit 1; }
  # The demo shows each layout's label of the first half before printing: the drawn ZPL label and the
  # old-style lines, the first half's only.
  [[ $(file -b --mime-type "$work/etiquetas/previa-novo.png") == image/png ]] || { echo "no preview of the new-style label" >&2; exit 1; }
  [[ $(grep -c -- "- TRASEIRO " "$work/etiquetas/previa-antigo.texto") -eq 1 ]] || { echo "the old-style preview is not the first half's" >&2; exit 1; }
  mkdir -p "$build/e2e-etiquetas" && cp "$work/etiquetas/"* "$build/e2e-etiquetas/"   # kept for a look
  exit 0
fi

# The halves that already have a pH in the demo plant, to tell the one this run reads.
pg_superuser_psql -d "$db" -c "CREATE TABLE e2e_com_ph AS SELECT id_hist_abertura_camara_item
                                 FROM norva_pec.historico_abertura_camara_item WHERE valor_ph IS NOT NULL" >/dev/null
extra=()
if [[ $mode == weighing ]]; then extra=(--weighing); fi
(unset NORVA_SERVER NORVA_USER_NAME
 QT_QPA_PLATFORM=offscreen timeout 180 "${without_secrets[@]}" "$build/bin/norva-host" --screenshot "$work/tela.png" \
   --barcode-fifo "$work/barcode.in" --ph-fifo "$work/ph.in" "${extra[@]}") | tee "$work/host.out"
[[ -s $work/tela.png ]] || { echo "no picture of the screen" >&2; exit 1; }

if [[ $mode == weighing ]]; then
  cp "$work/tela.png" "$build/e2e-pesagem.png"   # kept for a look
  grep -q '^half R.* weighed: .* kg, 3 quarter rows written$' "$work/host.out" || { echo "no weighing reported" >&2; exit 1; }
  # One half weighed, with its weights, and its three quarters as lots of the rail order.
  result=$(pg_superuser_psql -d "$db" -At -c "
    SELECT count(*) || ' ' || bool_and(i.peso_bruto = i.tara + i.peso_liquido AND i.tipo_pesagem = 'B'
                                       AND i.id_tabela_pcp_tendal IS NOT NULL)
           || ' ' || (SELECT count(*) FROM norva_pcp.quarteio q JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)
                       WHERE l.id_tabela_pcp = min(i.id_tabela_pcp_tendal))
           || ' ' || (SELECT sum(q.peso_liquido) = min(i.peso_liquido) FROM norva_pcp.quarteio q)
      FROM norva_pec.historico_abertura_camara_item i WHERE i.peso_liquido IS NOT NULL")
  echo "weighed: $result"
  [[ $result == "1 true 3 true" ]] || { echo "expected one weighed half with three quarters of the rail order" >&2; exit 1; }
  exit 0
fi

grep -q '^collection times ../../.... ..:..:.. - ' "$work/host.out" || { echo "the collection times were not stamped" >&2; exit 1; }
cp "$work/tela.png" "$build/e2e-digitacao-ph.png"   # kept for a look
# The header's collection times reach the server with the next item or when the screen is saved; the
# item itself is written at once.
result=$(pg_superuser_psql -d "$db" -At -c "
  SELECT i.valor_ph || ' ' || i.resultado_classificacao FROM norva_pec.historico_abertura_camara_item i
   WHERE i.valor_ph IS NOT NULL AND i.id_hist_abertura_camara_item NOT IN (SELECT id_hist_abertura_camara_item FROM e2e_com_ph)")
echo "stored: $result"
[[ $result == "5.82 "?? ]] || { echo "expected one half with pH 5.82 and the server's classification" >&2; exit 1; }
