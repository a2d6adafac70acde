#!/usr/bin/env bash
# The spreadsheet benchmarks of the Windows build under wine, each in a private prefix with the
# Excel stand-in (excel-standin.exe) registered. Prints the benchmark's rounds and FIGURE lines
# (bench/BenchFigure.h).
#   bench/tablefiles/run-wine.sh [choice_preview] [rounds] [rows]   (default 3 and 10000)
#     from the choice of an xls in the open dialog to its preview through Excel, with Excel
#     started as the dialog opened and without, its start undelayed and delayed as a real Excel's
#   bench/tablefiles/run-wine.sh direct_read [rounds] [quick]       (default 3)
#     from the choice of an xlsx or ods (10,000 and 100,000 x 8; only 10,000 when a third word is
#     given) to its preview read directly, beside the import through Excel and beside Debian's
#     soffice --convert-to csv of the same file; the reader's peak memory beside the unpacked size
# Needs build-windows-x86_64/ (scripts/build-windows.sh x86_64 bench_choice_preview_excel
# bench_direct_read) and Debian's LibreOffice, which the stand-in and the benchmarks start
# through the Linux shell.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
bench=choice_preview
case ${1:-} in
  choice_preview|direct_read) bench=$1; shift ;;
  ''|[0-9]*) ;;
  *) echo "run-wine.sh: no benchmark '$1' (choice_preview or direct_read)" >&2; exit 2 ;;
esac
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-x86_64
build=$root/build-windows-x86_64
if [ "$bench" = choice_preview ]; then
  program=bench_choice_preview_excel.exe
  args=("${1:-3}" "${2:-10000}")
else
  program=bench_direct_read.exe
  args=("${1:-3}")
  [ $# -lt 2 ] || args+=(quick)
fi
for f in "$build/$program" "$build/excel-standin.exe"; do
  [ -x "$f" ] || { echo "run-wine.sh: $f is missing (scripts/build-windows.sh x86_64 ${program%.exe})" >&2; exit 2; }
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
    "$wine" "./$program" "${args[@]}" >"$log" 2>&1 ) || status=$?
tr -d '\r' <"$log"
[ $status -eq 0 ] || echo "run-wine.sh: $program failed or ran out of its 1,800 s (status $status)" >&2
exit $status
