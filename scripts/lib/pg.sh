# Private PostgreSQL cluster: started as an unprivileged user, Unix socket in a temporary folder,
# password authentication for every database user. Sourced by scripts/test and scripts/run.

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}

# The secrets a shell of these scripts may hold: none of them goes to a program that does not need it.
pg_secret_variables=(NORVA_PGSUPERPASS NORVA_PASSWORD NORVA_ROLE_PASSWORD PGPASSWORD)
# A command prefix that runs a program without them (simulators, the host program): "${without_secrets[@]}" prog.
# A prefix, not a function, so that a program started in the background keeps the pid the caller gets.
without_secrets=(env)
for pg_secret in "${pg_secret_variables[@]}"; do without_secrets+=(-u "$pg_secret"); done
unset pg_secret

# Runs a command as the cluster's owner: the postgres system user when we are root, else ourselves.
# The server inherits this environment for its whole life, so it gets only what it needs.
pg_as_owner() {
  local clean=(env -i "PATH=$PATH" "LANG=C.UTF-8")
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "${clean[@]}" "$@"; else "${clean[@]}" "$@"; fi
}

random_secret() { head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' | head -c "${1:-24}"; }

# pg_cluster_start DIR: creates and starts a cluster under DIR and exports the NORVA_PG* variables.
pg_cluster_start() {
  local dir=$1
  mkdir -p "$dir"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
  chmod 700 "$dir"
  export NORVA_PGHOST=$dir
  export NORVA_PGLOG=$dir/server.log
  export NORVA_PGPORT=${NORVA_PGPORT:-5433}
  export NORVA_PGSUPERUSER=postgres
  export NORVA_PGSUPERPASS=${NORVA_PGSUPERPASS:-$(random_secret 24)}
  local pwfile=$dir/.pw
  (umask 077; printf '%s\n' "$NORVA_PGSUPERPASS" > "$pwfile")
  [[ $(id -u) -eq 0 ]] && chown postgres: "$pwfile"
  pg_as_owner "$PG_BIN/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log"; return 1; }
  rm -f "$pwfile"
  pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o \
    "-k $dir -p $NORVA_PGPORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c timezone=${NORVA_TIMEZONE:-America/Sao_Paulo}" \
    start >/dev/null || { cat "$dir/server.log"; return 1; }
}

pg_cluster_stop() {
  local dir=$1
  [[ -d "$dir/data" ]] && pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
}

pg_superuser_psql() {
  PGPASSWORD=$NORVA_PGSUPERPASS psql -X -q -v ON_ERROR_STOP=1 -h "$NORVA_PGHOST" -p "$NORVA_PGPORT" -U "$NORVA_PGSUPERUSER" "$@"
}

# pg_load_template NAME: creates database NAME holding the schemas and packages of server/schema.
# The application login and the role password are generated here and exported for the clients.
pg_load_template() {
  local name=$1 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  export NORVA_USER_NAME=${NORVA_USER_NAME:-NORVA}
  export NORVA_PASSWORD=${NORVA_PASSWORD:-$(random_secret 20)}
  export NORVA_ROLE_PASSWORD=${NORVA_ROLE_PASSWORD:-$(random_secret 29 | tr a-z A-Z)}
  pg_superuser_psql -d postgres -c "CREATE DATABASE $name"
  # Secrets reach psql through a private file, never through its command line.
  local vars f
  vars=$(mktemp)
  chmod 600 "$vars"
  printf '\\set app_user %s\n\\set app_password %s\n\\set role_password %s\n' \
    "$NORVA_USER_NAME" "$NORVA_PASSWORD" "$NORVA_ROLE_PASSWORD" > "$vars"
  for f in "$root"/server/schema/*.sql; do
    pg_superuser_psql -d "$name" -f "$vars" -f "$f" >/dev/null || { echo "failed loading $f" >&2; rm -f "$vars"; return 1; }
  done
  rm -f "$vars"
  export NORVA_PGTEMPLATE=$name
}
