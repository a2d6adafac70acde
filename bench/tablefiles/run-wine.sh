#!/usr/bin/env bash
# The choice-to-preview benchmark of the Windows build under wine: from the choice of an xlsx in
# the open dialog to its preview through Excel (the stand-in excel-standin.exe, registered in a
# private prefix), with Excel started as the dialog opened and without, its start undelayed and
# delayed as a real Excel's. Prints the benchmark's rounds and FIGURE lines (bench/BenchFigure.h).
#   bench/tablefiles/run-wine.sh [rounds] [rows]    (default 3 and 10000; needs build-windows-x86_64/)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-x86_64
build=$root/build-windows-x86_64
for f in "$build/bench_choice_preview_excel.exe" "$build/excel-standin.exe"; do
  [ -x "$f" ] || { echo "run-wine.sh: $f is missing (scripts/build-windows.sh x86_64 bench_choice_preview_excel)" >&2; exit 2; }
done
. scripts/wine-env.sh
prefix=$(mktemp -d /tmp/tamblin-wine-bench.XXXXXX)
# A stand-in left running keeps the standard output it was started with: the report goes through
# a file, so that such a process never holds this script's pipe.
log=$(mktemp /tmp/tamblin-bench-excel.XXXXXX)
trap 'WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$prefix" "$log"' EXIT
wine_prefix "$prefix" "$build" >&2
timeout 120 "$wine" "$(winpath "$build/excel-standin.exe")" /regserver
status=0
( cd "$build" && timeout 1800 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$wine" ./bench_choice_preview_excel.exe "${1:-3}" "${2:-10000}" >"$log" 2>&1 ) || status=$?
tr -d '\r' <"$log"
[ $status -eq 0 ] || echo "run-wine.sh: the benchmark failed or ran out of its 1,800 s (status $status)" >&2
exit $status
