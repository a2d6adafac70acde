#!/usr/bin/env bash
# Starts Debian's Firebird 3 server on 127.0.0.1:3050 without systemd, for the tests and the demo.
# Idempotent: when the server already listens, nothing is changed.
#
# The SYSDBA password of the server's security database is set to the program's database
# password: "plumbrook", or the value of the environment variable TAMBLIN_DB_PASSWORD.
# Must run as root (or through sudo): it switches to the firebird user to start the guardian.
set -euo pipefail

PASSWORD="${TAMBLIN_DB_PASSWORD:-plumbrook}"
PORT=3050
RUN_DIR=/var/run/firebird3.0
LOCK_DIR=/tmp/firebird
SEC_DB=/var/lib/firebird/3.0/system/security3.fdb
WAIT_SECONDS=30

port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null
}

if port_open; then
  echo "Firebird server already listens on 127.0.0.1:$PORT"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E "$0" "$@"
fi

for tool in /usr/sbin/fbguard /usr/bin/isql-fb runuser; do
  command -v "$tool" >/dev/null || { echo "start-firebird: $tool is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
done
[ -f "$SEC_DB" ] || { echo "start-firebird: security database $SEC_DB is missing" >&2; exit 1; }

# Folders the package's service unit and tmpfiles rule would create.
install -d -m 0770 -o firebird -g firebird "$RUN_DIR"
install -d -m 0770 -o firebird -g firebird "$LOCK_DIR"

# The guardian is not listening yet, so the security database is free for the embedded engine.
if pidof fbguard >/dev/null || pidof firebird >/dev/null; then
  echo "start-firebird: a Firebird process runs but does not listen on port $PORT" >&2
  exit 1
fi
quoted=${PASSWORD//\'/\'\'}
printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$quoted" \
  | isql-fb -q -user SYSDBA "$SEC_DB" >/dev/null
# Running the engine as root may have left lock files the server must own.
chown -R firebird:firebird "$LOCK_DIR" /var/lib/firebird/3.0

runuser -u firebird -- /usr/sbin/fbguard -daemon -forever

for _ in $(seq 1 $((WAIT_SECONDS * 10))); do
  if port_open; then
    echo "Firebird server listens on 127.0.0.1:$PORT"
    exit 0
  fi
  sleep 0.1
done
echo "start-firebird: the server did not open port $PORT within $WAIT_SECONDS s" >&2
exit 1
