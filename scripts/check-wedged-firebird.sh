#!/usr/bin/env bash
# Proves that a test run does not depend on the machine's shared Firebird lock folder: wedges
# /tmp/firebird the way a killed engine can (its init lock left held), checks that a plain
# isql-fb now hangs there, then runs the tests and passes only when they pass.
#
#   scripts/check-wedged-firebird.sh [command...]      (default: scripts/test.sh; run from the
#                                                      repository's root folder)
#
# The wedge is made in a private mount namespace on a /tmp/firebird of its own, so the rest of
# the machine (and a shared server on 3050) never sees it. Needs root for that namespace; an
# ordinary user is taken through sudo, and the wedge and the command then run as that user.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."

WEDGE_CHECK_SECONDS=15

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    exec sudo env "RUN_AS=$(id -un)" "PATH=$PATH" "$self" "$@"
  fi
  exec unshare --mount --propagation private "$self" --inside "$@"
fi
shift
[ $# -gt 0 ] || set -- ./scripts/test.sh

as_user() {
  if [ -n "${RUN_AS:-}" ] && [ "$RUN_AS" != root ]; then
    runuser -u "$RUN_AS" -- env "PATH=$PATH" "$@"
  else
    "$@"
  fi
}

# A /tmp/firebird for this namespace only, writable by whoever runs the engine.
mkdir -p /tmp/firebird
mount -t tmpfs -o mode=1777 tamblin-wedge /tmp/firebird

scratch=$(as_user mktemp -d "${TMPDIR:-/tmp}/tamblin-wedge-XXXXXX")
holder=
cleanup() {
  [ -n "$holder" ] && kill -KILL "$holder" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The engine's files in the shared lock folder, as any embedded user leaves them.
printf "create database '%s/wedge.fdb' user 'SYSDBA';\ncommit;\n" "$scratch" \
  | as_user env -u FIREBIRD_LOCK -u FIREBIRD timeout --kill-after=5 60 isql-fb -q

# A process takes the engine's init lock and is killed with SIGKILL; the helper it started
# inherited the open lock file, so the lock stays held after the killed process is gone.
as_user flock /tmp/firebird/fb_init sleep 3600 &
locker=$!
holder_of_lock() {
  lslocks --noheadings --raw --output PID,PATH 2>/dev/null | awk '$2 == "/tmp/firebird/fb_init" { print $1; exit }'
}
for _ in $(seq 1 100); do
  [ -n "$(holder_of_lock)" ] && break
  sleep 0.1
done
kill -KILL "$locker"
wait "$locker" 2>/dev/null || true
holder=$(holder_of_lock)
[ -n "$holder" ] || { echo "check-wedged-firebird: no process holds /tmp/firebird/fb_init" >&2; exit 1; }

rc=0
echo "select 1 from rdb\$database;" \
  | as_user env -u FIREBIRD_LOCK -u FIREBIRD timeout --kill-after=5 "$WEDGE_CHECK_SECONDS" isql-fb -q -user SYSDBA "$scratch/wedge.fdb" \
  >/dev/null 2>&1 || rc=$?
# A wedged engine ignores SIGTERM too, so timeout's SIGKILL (137) ends it as often as 124.
if [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ]; then
  echo "check-wedged-firebird: the wedge did not take (isql-fb ended with $rc instead of hanging)" >&2
  exit 1
fi
echo "check-wedged-firebird: /tmp/firebird is wedged (isql-fb hung for $WEDGE_CHECK_SECONDS s); running: $*"

start=$(date +%s)
rc=0
as_user "$@" || rc=$?
echo "check-wedged-firebird: '$*' ended with $rc after $(( $(date +%s) - start )) s beside the wedged lock folder"
exit "$rc"
