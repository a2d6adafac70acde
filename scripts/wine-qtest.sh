#!/usr/bin/env bash
# Runs a QTest program of the Windows build under wine64 for ctest. Such a program writes nothing
# into a pipe under wine (its output reaches only a terminal), so its log goes to a file that is
# printed when it ends; the exit status is the program's.
#   scripts/wine-qtest.sh <program.exe> [QTest arguments ...]
set -u
log=$(mktemp "${TMPDIR:-/tmp}/tamblin-qtest-XXXXXX.txt")
/usr/lib/wine/wine64 "$@" -o "Z:${log//\//\\},txt"
status=$?
cat "$log" 2>/dev/null
rm -f "$log"
exit $status
