#!/usr/bin/env bash
# Runs a command beside a Firebird server of its own, so that nothing another program left in
# the machine's shared lock folder (/tmp/firebird) can hang it, and it leaves nothing there.
#
#   scripts/with-private-firebird.sh <command> [arguments...]
#
# A fresh run folder holds the engine's lock folder, a configuration root and a security
# database. The server (Debian's /usr/sbin/firebird, as the calling user, no root needed) listens
# on a free port of 127.0.0.1. The command and everything it starts see
#   FIREBIRD_LOCK           the run's lock folder: every embedded engine of the run (tests, the
#                           M.E.Doc stand-in, isql-fb) shares it with the server, so one database
#                           is never opened under two lock folders
#   FIREBIRD                the configuration root (firebird.conf, databases.conf)
#   TAMBLIN_FIREBIRD_PORT   the server's port (the tests use 3050 when it is not set)
# When the command ends (or the run is interrupted) the server is stopped and the folder removed.
# The SYSDBA password is TAMBLIN_DB_PASSWORD, else "plumbrook", as for the shared server.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 <command> [arguments...]" >&2; exit 2; }

SERVER=/usr/sbin/firebird
MESSAGES=/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg
PLUGINS_CONF=/etc/firebird/3.0/plugins.conf
PASSWORD="${TAMBLIN_DB_PASSWORD:-plumbrook}"
START_SECONDS=30
ISQL_SECONDS=60

for need in "$SERVER" "$MESSAGES" "$PLUGINS_CONF"; do
  [ -e "$need" ] || { echo "with-private-firebird: $need is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
done
command -v isql-fb >/dev/null || { echo "with-private-firebird: isql-fb is missing (run scripts/setup-debian.sh)" >&2; exit 1; }

run=$(mktemp -d "${TMPDIR:-/tmp}/tamblin-run-XXXXXX")
server_pid=
child_pid=

# Debian's server in this mode does not end on SIGTERM (its shutdown stalls), so it is ended
# with SIGKILL. That is harmless here: every database of the run is a throw-away and the lock
# folder the killed server leaves is removed with the run folder.
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

finish() {
  stop_server
  rm -rf "$run"
}
trap finish EXIT
# Passed on to the command, which ends the run in its own time; the EXIT trap then cleans up.
forward() { [ -n "$child_pid" ] && kill -"$1" "$child_pid" 2>/dev/null || true; }
trap 'forward TERM' TERM
# Background commands of a script ignore SIGINT, so an interrupt is passed on as SIGTERM.
trap 'forward TERM' INT
trap 'forward HUP' HUP

lock="$run/lock"
root="$run/root"
security="$run/security3.fdb"
mkdir -p "$lock" "$root"
# Test databases live in folders of their own; the lock folder must be reachable by the engine
# in every process of the run, whoever owns the lock files.
chmod 0755 "$run"
chmod 0770 "$lock"

port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

write_config() {
  cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
UdfAccess = None
SecurityDatabase = $security
CONF
}

# isql-fb with a bound: a hang names what hung instead of stalling the run.
isql_bounded() {
  local what=$1
  shift
  local rc=0
  timeout --kill-after=5 "$ISQL_SECONDS" isql-fb -q "$@" >"$run/isql.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ] || grep -q "Statement failed" "$run/isql.log"; then
    [ "$rc" -eq 124 ] && echo "with-private-firebird: isql-fb did not finish $what within $ISQL_SECONDS s" >&2
    echo "with-private-firebird: isql-fb failed to $what:" >&2
    cat "$run/isql.log" >&2
    exit 1
  fi
}

ln -s "$MESSAGES" "$root/firebird.msg"
cp "$PLUGINS_CONF" "$root/plugins.conf"
printf 'security.db = %s\n{\n\tRemoteAccess = false\n}\n' "$security" > "$root/databases.conf"
write_config 3050

export FIREBIRD="$root" FIREBIRD_LOCK="$lock"
unset ISC_USER ISC_PASSWORD

quoted=${PASSWORD//\'/\'\'}
printf "create database '%s' user 'SYSDBA';\ncommit;\n" "$security" \
  | isql_bounded "create the security database"
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$quoted" \
  | isql_bounded "set the SYSDBA password" -user SYSDBA "$security"

# A free port away from the ranges the tests pick their own listeners from (20000-50000).
start_server() {
  local port=$1
  write_config "$port"
  "$SERVER" -p "$port" </dev/null >"$run/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 $((START_SECONDS * 10))); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      wait "$server_pid" 2>/dev/null || true
      server_pid=
      return 1
    fi
    port_open "$port" && return 0
    sleep 0.1
  done
  echo "with-private-firebird: the server did not open port $port within $START_SECONDS s" >&2
  cat "$run/server.log" >&2
  stop_server
  exit 1
}

port=
for _ in $(seq 1 20); do
  candidate=$((50000 + RANDOM % 10000))
  port_open "$candidate" && continue
  if start_server "$candidate"; then
    port=$candidate
    break
  fi
done
if [ -z "$port" ]; then
  echo "with-private-firebird: the server could not listen on any port tried" >&2
  cat "$run/server.log" >&2
  exit 1
fi
export TAMBLIN_FIREBIRD_PORT="$port"
echo "with-private-firebird: server on 127.0.0.1:$port, lock folder $lock"

rc=0
"$@" &
child_pid=$!
# wait returns early when a forwarded signal arrives; wait again until the command has ended.
while :; do
  rc=0
  wait "$child_pid" || rc=$?
  kill -0 "$child_pid" 2>/dev/null || break
done
child_pid=
exit "$rc"
