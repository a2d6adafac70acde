#!/usr/bin/env bash
# The transfer benchmark under wine beside the Linux one, in one run: bench_transfer of the
# Windows build (the stand-in ezvit.exe over COM, the database on this run's Firebird server
# through the tests' winelib client) and of the Linux build (local socket, embedded engine), for
# 10 and 1,000 rows. Prints each run's figures and the medians per transfer.
#   bench/transfer/run-wine.sh [runs]    (default 3; needs build/ and build-windows-x86_64/)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-3}
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-x86_64
build=$root/build-windows-x86_64
for f in "$build/bench_transfer.exe" "$root/build/bench/transfer/bench_transfer"; do
  [ -x "$f" ] || { echo "run-wine.sh: $f is missing (build both: scripts/build-windows.sh x86_64 bench_transfer, cmake --build build)" >&2; exit 2; }
done
. scripts/wine-env.sh
prefix=$(mktemp -d /tmp/tamblin-wine-bench.XXXXXX)
trap 'WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wine_prefix "$prefix" "$build" >&2

measure=$(cat <<'RUN'
set -euo pipefail
runs=$1 build=$2 linux=$3
# In the C locale: the wine environment's Ukrainian one would write decimal commas.
median() { sort -n | LC_ALL=C awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
# Each line to the log as well as on (tee /dev/stderr would reopen a log file at its start).
show() { while IFS= read -r line; do printf '%s\n' "$line" >&2; printf '%s\n' "$line"; done; }
printf '%-8s %6s %12s %12s %8s\n' rows runs "wine (ms)" "Linux (ms)" ratio
for rows in 10 1000; do
  w=$(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" /usr/lib/wine/wine64 ./bench_transfer.exe "$rows" "$runs" 2>/dev/null | tr -d '\r' | show | sed -n 's/.* total \([0-9.]*\) ms.*/\1/p' | median)
  l=$(LC_ALL=C xvfb-run -a -s "-noreset" "$linux" "$rows" "$runs" 2>/dev/null | show | sed -n 's/.* total \([0-9.]*\) ms.*/\1/p' | median)
  printf '%-8s %6s %12s %12s %8s\n' "$rows" "$runs" "$w" "$l" "$(LC_ALL=C awk -v a="$w" -v b="$l" 'BEGIN { printf "%.1fx", a / b }')"
done
RUN
)
scripts/with-private-firebird.sh bash -c "$measure" bench "$runs" "$build" "$root/build/bench/transfer/bench_transfer"
