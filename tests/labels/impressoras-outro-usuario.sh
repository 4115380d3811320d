#!/usr/bin/env bash
# The private print system of scripts/test and scripts/run (scripts/lib/cups.sh) as another local user
# meets it: he cannot reach its socket, and, even when a way to it is left open, he can neither point
# the label queue elsewhere, nor choose the default printer, nor print; its owner still prints. Being
# another user needs root: skipped otherwise.
#
#   tests/labels/impressoras-outro-usuario.sh BUILD
set -uo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: acting as another user needs root"
  exit 77
fi
source "$root/scripts/lib/pg.sh"
source "$root/scripts/lib/cups.sh"
unset LPDEST PRINTER

outro=nobody
dir=$(mktemp -d /tmp/norva-test-outro.XXXXXX)
trap 'cups_stop "$dir"; rm -rf "$dir"' EXIT
cups_start "$dir" "$build" >/dev/null || exit 1
# A label the other user may read, so that only the print system can refuse it.
etiqueta=$(mktemp /tmp/norva-test-outro-etiqueta.XXXXXX)
trap 'cups_stop "$dir"; rm -rf "$dir" "$etiqueta"' EXIT
echo "^XA^FDdo outro^FS^XZ" > "$etiqueta"
chmod 644 "$etiqueta"

falhas=0
ok() { echo "ok: $*"; }
falha() { echo "FAILED: $*"; falhas=$((falhas + 1)); }
# Runs a command as the other user, without a terminal to ask a password on.
como_outro() { setsid runuser -u "$outro" -- env CUPS_SERVER="$CUPS_SERVER" timeout 30 "$@" </dev/null 2>&1; }

dispositivos=$(lpstat -v)
padrao=$(lpstat -d)

# One attempt of the other user, which must fail; `recusa`, when given, is how the print system says no.
tenta() {
  local quando=$1 recusa=$2 saida
  shift 2
  if saida=$(como_outro "$@"); then
    falha "$quando: $outro ran '$*': $saida"
  elif [[ -n $recusa && $saida != *"$recusa"* ]]; then
    falha "$quando: '$*' failed, but not refused by the print system: $saida"
  else
    ok "$quando: $outro could not run '$*': $saida"
  fi
}
inalterado() {
  local o_que=$1 antes=$2 agora=$3
  [[ $agora == "$antes" ]] && ok "$o_que unchanged: $agora" || falha "$o_que changed: '$antes' became '$agora'"
}
# Redirecting the label queue, adding a queue of his and making it the default, printing, removing the
# label queue; then the queues, their devices and the default are as they were.
tentativas() {
  local quando=$1 recusa=$2
  tenta "$quando" "$recusa" lpadmin -h "$CUPS_SERVER" -p "$NORVA_CUPS_FILA" -v socket://127.0.0.1:9
  tenta "$quando" "$recusa" lpadmin -h "$CUPS_SERVER" -p OUTRA -E -v socket://127.0.0.1:9
  tenta "$quando" "$recusa" lpadmin -h "$CUPS_SERVER" -d OUTRA
  tenta "$quando" "" lp -h "$CUPS_SERVER" -d "$NORVA_CUPS_FILA" "$etiqueta"
  tenta "$quando" "$recusa" lpadmin -h "$CUPS_SERVER" -x "$NORVA_CUPS_FILA"
  inalterado "$quando: the queues and their devices" "$dispositivos" "$(lpstat -v 2>&1)"
  inalterado "$quando: the default printer" "$padrao" "$(lpstat -d 2>&1)"
}

tentativas "socket's folder closed" ""
# Should the socket's folder ever be opened, the print system itself still refuses him.
chmod o+x "$dir" "$(dirname "$CUPS_SERVER")"
tentativas "socket reachable" "Forbidden"

# The owner prints; the printer then has his label and nothing of the other user's.
if echo "^XA^FDdo dono^FS^XZ" | lp -d "$NORVA_CUPS_FILA" -o raw >/dev/null; then
  for _ in $(seq 300); do
    compgen -G "$NORVA_SINK_TRABALHOS/*.job" >/dev/null && break
    sleep 0.1
  done
  recebido=$(cat "$NORVA_SINK_TRABALHOS"/*.job 2>/dev/null)
  [[ $recebido == "^XA^FDdo dono^FS^XZ" ]] && ok "the owner's label reached the printer, alone" \
    || falha "the printer received: '$recebido'"
else
  falha "the owner could not print"
fi

echo "$falhas failed"
[[ $falhas -eq 0 ]]
