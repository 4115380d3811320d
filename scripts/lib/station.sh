# The station's device simulators (barcode reader and pH meter on pseudo-terminals whose input is a
# pipe, a scale on TCP) and the host program. Sourced after scripts/lib/pg.sh and scripts/lib/demo.sh.
# The simulators run without any secret; the host reads its passwords from the owner-only norva.ini.
#
#   station_start BUILD WORK     starts the simulators; exports NORVA_DEMO_LEITOR, NORVA_DEMO_PH,
#                                NORVA_DEMO_BALANCA_SERIAL, NORVA_DEMO_BALANCA_PORTA for demo_load;
#                                pipes WORK/barcode.in, WORK/ph.in
#   station_printer_ports BUILD WORK
#                                a printer simulator on a pseudo-terminal that receives into
#                                WORK/portas.out, named LPT1-LPT3 and COM1-COM3 by the port map of the
#                                station's working folder, which WORK/tmp becomes (exports TMPDIR)
#   station_config WORK DBNAME   writes WORK/norva.ini (owner only) and exports NORVA_CONFIG
#   station_stop                 stops the simulators

station_pids=()
station_endpoint=

# A simulator reading its input from a pipe; `station_endpoint` receives the pseudo-terminal it serves.
station_simulator() {  # work name fd program args...
  local work=$1 name=$2 fd=$3; shift 3
  mkfifo "$work/$name.in"
  "${without_secrets[@]}" "$@" < "$work/$name.in" > "$work/$name.out" 2> "$work/$name.err" &
  station_pids+=($!)
  eval "exec $fd>\"$work/$name.in\""   # keeps the pipe open for the simulator's whole life
  local waited=0
  until [[ -s $work/$name.out ]]; do
    sleep 0.1; waited=$((waited + 1))
    if [[ $waited -gt 100 ]]; then echo "the $name simulator did not start" >&2; cat "$work/$name.err" >&2; return 1; fi
  done
  station_endpoint=$(head -n 1 "$work/$name.out")
}

station_start() {
  local build=$1 work=$2
  station_simulator "$work" barcode 3 "$build/sim/norva-sim-barcode" --stop '\r\n' || return 1
  export NORVA_DEMO_LEITOR=$station_endpoint
  station_simulator "$work" ph 4 "$build/sim/norva-sim-ph" --stop '\r\n' || return 1
  export NORVA_DEMO_PH=$station_endpoint
  export NORVA_DEMO_BALANCA_PORTA=${NORVA_DEMO_BALANCA_PORTA:-$((NORVA_PGPORT + 1))}
  # One rail scale seen two ways: a serial line (a pseudo-terminal) and the network; a half is hung,
  # swings, settles, and the hook is emptied again.
  "${without_secrets[@]}" "$build/sim/norva-sim-scale" --pty --tcp "$NORVA_DEMO_BALANCA_PORTA" \
    --script "0.0:stable x10, 60.2:unstable x3, 118.7:unstable x2, 131.4:stable x20, 0.0:stable x10" \
    > "$work/scale.out" 2> "$work/scale.err" &
  station_pids+=($!)
  local waited=0
  until [[ -s $work/scale.out ]]; do
    sleep 0.1; waited=$((waited + 1))
    if [[ $waited -gt 100 ]]; then echo "the scale simulator did not start" >&2; cat "$work/scale.err" >&2; return 1; fi
  done
  export NORVA_DEMO_BALANCA_SERIAL=$(head -n 1 "$work/scale.out")
}

station_printer_ports() {
  local build=$1 work=$2 waited=0 pty folder name
  "${without_secrets[@]}" "$build/sim/norva-sim-printer" --pty --output "$work/portas.out" \
    > "$work/portas.pty" 2> "$work/portas.err" &
  station_pids+=($!)
  until [[ -s $work/portas.pty ]]; do
    sleep 0.1; waited=$((waited + 1))
    if [[ $waited -gt 100 ]]; then echo "the port printer did not start" >&2; cat "$work/portas.err" >&2; return 1; fi
  done
  pty=$(head -n 1 "$work/portas.pty")
  # The station's working folder is the temporary folder's QUINTARA-<uid> (owner only).
  export TMPDIR=$work/tmp
  folder=$TMPDIR/QUINTARA-$(id -u)
  mkdir -p "$folder" && chmod 700 "$folder"
  { echo "[Portas]"; for name in LPT1 LPT2 LPT3 COM1 COM2 COM3; do echo "$name=$pty"; done; } > "$folder/PORTAS.INI"
}

station_config() {
  local work=$1 db=$2
  export NORVA_CONFIG=$work/norva.ini
  (umask 077
   cat > "$NORVA_CONFIG" <<INI
[Banco]
Servidor=host=$NORVA_PGHOST port=$NORVA_PGPORT dbname=$db
Usuario=$NORVA_USER_NAME
Senha=$NORVA_PASSWORD
Papel=NORVA_USER
SenhaPapel=$NORVA_ROLE_PASSWORD
INI
  )
}

station_stop() {
  local pid
  for pid in "${station_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  exec 3>&- 4>&- 2>/dev/null || true
  station_pids=()
}
