# Private print system: a cupsd of our own (configuration, spool, cache and logs in one temporary
# folder, listening only on a Unix socket there) with one raw queue whose device is a printer sink
# simulator that writes what it receives to a file. The system's CUPS is never touched. It is its
# owner's alone: the folder is closed to other users, and the print system itself, which tells local
# users apart by the socket's peer credentials, lets no one but its owner and root print or administer.
# Sourced by scripts/test after scripts/lib/pg.sh; needs the build's sim/norva-sim-printer.
#
#   cups_start DIR BUILD   starts both; exports CUPS_SERVER (the socket), NORVA_CUPS_FILA (the queue,
#                          the default destination), NORVA_SINK_SAIDA (the sink's output file) and
#                          NORVA_SINK_TRABALHOS (a folder with each job the sink received in a file)
#   cups_stop DIR          stops both

CUPSD=${CUPSD:-/usr/sbin/cupsd}
NORVA_CUPS_FILA=${NORVA_CUPS_FILA:-ETIQUETAS_GENERIC}

cups_start() {
  local dir=$1 build=$2 owner user group allowed
  owner=$(id -un); user=$owner; group=$(id -gn)
  mkdir -p "$dir"/{spool/tmp,cache,state,log,conf/ppd,sock}
  # The folder is the owner's alone: as root cupsd opens its own folders to everyone, and it makes its
  # socket writable by all, so the folder around them is what keeps other users out.
  chmod 700 "$dir" "$dir/sock"
  # As root cupsd runs the backends as "lp", which must reach the spooled documents, and nothing else.
  if [[ $(id -u) -eq 0 ]]; then
    user=lp; group=lp
    chgrp lp "$dir" && chmod 710 "$dir"
    chown -R root:lp "$dir/spool" && chmod 770 "$dir/spool" "$dir/spool/tmp"
  fi
  # Who may do anything at all, told by the socket's peer credentials: the owner, and root.
  allowed=$owner; [[ $owner == root ]] || allowed="$owner root"

  # The sink first: the queue's device URI names its port.
  : > "$dir/sink.out"
  # A port file of an earlier start must not be read before the sink has written its own.
  rm -f "$dir/sink.port"
  mkdir -p "$dir/jobs"
  "${without_secrets[@]}" "$build/sim/norva-sim-printer" --tcp 0 --output "$dir/sink.out" --jobs "$dir/jobs" \
    > "$dir/sink.port" 2> "$dir/sink.err" &
  echo $! > "$dir/sink.pid"
  local waited=0
  until [[ -s $dir/sink.port ]]; do
    sleep 0.1; waited=$((waited + 1))
    if [[ $waited -gt 100 ]]; then echo "the printer sink did not start" >&2; cat "$dir/sink.err" >&2; return 1; fi
  done
  local port
  port=$(head -n 1 "$dir/sink.port")

  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
User $user
Group $group
SystemGroup root
PeerCred on
CONF
  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/sock/cups.sock
Browsing Off
BrowseLocalProtocols none
DefaultAuthType Basic
LogLevel warn
MaxLogSize 0
WebInterface No
PreserveJobHistory No
PreserveJobFiles No
<Location />
  AuthType Default
  Require user $allowed
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    AuthType Default
    Require user $allowed
    Order allow,deny
    Allow localhost
  </Limit>
</Policy>
CONF
  # -F: in the foreground but detached from the terminal, so that its pid is ours to stop.
  env -i "PATH=$PATH" "LANG=C.UTF-8" "$CUPSD" -F -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
    > "$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.run.pid"
  export CUPS_SERVER=$dir/sock/cups.sock
  waited=0
  until "${without_secrets[@]}" lpstat -r 2>/dev/null | grep -q "is running"; do
    sleep 0.1; waited=$((waited + 1))
    if [[ $waited -gt 100 ]] || ! kill -0 "$(cat "$dir/cupsd.run.pid")" 2>/dev/null; then
      echo "the private cupsd did not start" >&2; cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; return 1
    fi
  done
  # A queue without a driver is raw: the bytes reach the device as they are sent.
  "${without_secrets[@]}" lpadmin -p "$NORVA_CUPS_FILA" -E -v "socket://127.0.0.1:$port" >/dev/null || return 1
  "${without_secrets[@]}" lpadmin -d "$NORVA_CUPS_FILA" >/dev/null || return 1
  export NORVA_CUPS_FILA
  export NORVA_SINK_SAIDA=$dir/sink.out
  export NORVA_SINK_TRABALHOS=$dir/jobs
}

cups_stop() {
  local dir=$1 pid
  for pid in "$dir/cupsd.run.pid" "$dir/sink.pid"; do
    [[ -f $pid ]] || continue
    kill "$(cat "$pid")" 2>/dev/null || true
    wait "$(cat "$pid")" 2>/dev/null || true
    rm -f "$pid"
  done
}
