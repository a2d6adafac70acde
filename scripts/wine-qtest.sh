#!/usr/bin/env bash
# Runs a QTest program of the Windows build under wine64 for ctest. Such a program writes nothing
# into a pipe under wine (its output reaches only a terminal), so its log goes to a file that is
# followed while it runs (a run that ctest ends at its time limit still shows how far it got);
# the exit status is the program's.
#   scripts/wine-qtest.sh <program.exe> [QTest arguments ...]
set -u
log=$(mktemp "${TMPDIR:-/tmp}/tamblin-qtest-XXXXXX.txt")
/usr/lib/wine/wine64 "$@" -o "Z:${log//\//\\},txt" &
program=$!
tail -n +1 -s 0.5 -f --pid=$program "$log" 2>/dev/null &
follower=$!
trap 'kill $program 2>/dev/null; sleep 1; kill $follower 2>/dev/null; rm -f "$log"; exit 124' TERM INT
wait $program
status=$?
wait $follower
rm -f "$log"
exit $status
