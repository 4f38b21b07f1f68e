#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: initdb in a temporary folder,
# listening on 127.0.0.1 at a free port, with a user that logs in by password
# and may create databases. The server's data is outside the build folder, so
# that the postgres user can reach it; CARTELLA (in the build folder) keeps
# where it is and how to log in:
#
#   serverprova.sh avvia CARTELLA   starts it (a server left by an earlier run
#                                   in CARTELLA is stopped first)
#   serverprova.sh ferma CARTELLA   stops it and deletes its data
#
# CARTELLA/server.conf, key=value lines: host, porta, utente, password,
# database (the tests create their own databases beside it).
set -euo pipefail

azione=${1:?azione: avvia o ferma}
cartella=${2:?cartella dello stato}

BIN=${RISTAVO_PG_BIN:-}
if [ -z "$BIN" ]; then
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && BIN=$d
  done
fi

# initdb and the server refuse to run as root: as root they run as the
# postgres user that Debian's package creates.
come_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

ferma() {
  [ -f "$cartella/dati" ] || return 0
  local dati
  dati=$(cat "$cartella/dati")
  if [ -d "$dati/db" ]; then
    come_server "$BIN/pg_ctl" -D "$dati/db" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dati" in
    */ristavo-pg.*) rm -rf "$dati" ;;
  esac
  rm -f "$cartella/dati" "$cartella/server.conf"
}

case "$azione" in
  ferma)
    ferma
    exit 0
    ;;
  avvia)
    ;;
  *)
    echo "azione sconosciuta: $azione" >&2
    exit 2
    ;;
esac

if [ -z "$BIN" ] || [ ! -x "$BIN/initdb" ]; then
  echo "PostgreSQL non è installato (pacchetto postgresql): scripts/installa.sh --prove" >&2
  exit 1
fi

mkdir -p "$cartella"
ferma

dati=$(mktemp -d /tmp/ristavo-pg.XXXXXX)
echo "$dati" >"$cartella/dati"
chmod 755 "$dati"
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dati"
fi

utente=ristavo_prove
database=ristavo_prove
# Characters that a URL must percent-encode and a password file must escape,
# so that the tests go through both for real.
password="Pr0va:@/%\\ $(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"

come_server "$BIN/initdb" -D "$dati/db" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
  --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$dati/initdb.log" 2>&1 || {
  cat "$dati/initdb.log" >&2
  exit 1
}

# A free port: the server itself is the only reliable judge, so try a few.
# No autovacuum: its workers hold the tests' short-lived databases, and a
# test's user may not end them to drop its database.
porta=""
for tentativo in $(seq 1 25); do
  candidata=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  if come_server "$BIN/pg_ctl" -D "$dati/db" -l "$dati/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -c port=$candidata -c unix_socket_directories=$dati -c fsync=off -c autovacuum=off -c max_connections=200" \
      start >/dev/null 2>&1; then
    porta=$candidata
    break
  fi
done
if [ -z "$porta" ]; then
  echo "Impossibile avviare il server PostgreSQL di prova:" >&2
  tail -n 20 "$dati/server.log" >&2 || true
  exit 1
fi

come_server "$BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dati" -p "$porta" -U postgres -d postgres \
  -v utente="$utente" -v pw="$password" -v database="$database" <<'SQL'
create role :"utente" login createdb password :'pw';
create database :"database" owner :"utente";
SQL

umask 077
{
  echo "host=127.0.0.1"
  echo "porta=$porta"
  echo "utente=$utente"
  echo "password=$password"
  echo "database=$database"
} >"$cartella/server.conf"
echo "Server PostgreSQL di prova su 127.0.0.1:$porta ($dati)"
