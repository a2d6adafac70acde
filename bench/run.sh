#!/usr/bin/env bash
# Runs every benchmark under bench/ and prints one table: figure, goal, measured, peer, ratio.
#
#   bench/run.sh [BUILD_DIR] [NAME...]
#
# BUILD_DIR defaults to build/; NAMEs pick the benchmarks whose names contain them (all when
# none is given). The benchmarks are built first. The run has a display of its own (xvfb-run)
# and a Firebird server of its own (scripts/with-private-firebird.sh). Each benchmark's own
# report goes to <BUILD_DIR>/bench-logs/<name>.log; the table is made of the lines they print as
#   FIGURE<TAB>figure<TAB>goal<TAB>measured<TAB>peer<TAB>ratio     (bench/BenchFigure.h)
# and, for the QTest benchmarks, of their RESULT lines. A benchmark that fails or outlives its
# time limit gets a row saying so.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
if [ $# -ge 1 ] && [ -d "$1" ]; then
  build=$(cd "$1" && pwd)
  shift
fi

if [ -z "${TAMBLIN_BENCH_INSIDE:-}" ]; then
  export TAMBLIN_BENCH_INSIDE=1
  exec "$here/scripts/with-private-firebird.sh" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build" "$@"
fi

# name | time limit in seconds | goal of its QTest results (- for none) | command under the build
# folder, or after "@" a script of the checkout, which builds nothing (the Windows build under wine
# is built by scripts/build-windows.sh x86_64 <target>)
benches=(
  "startup|600|-|bench/app/bench_startup"
  "portscan|1200|-|bench/dbserver/bench_portscan"
  "loadcsv|900|-|bench/tablefiles/bench_loadcsv"
  "spreadsheets|1800|-|bench/tablefiles/bench_spreadsheets"
  "preview|900|-|bench/tablefiles/bench_preview"
  "choice_preview|1200|-|bench/tablefiles/bench_choice_preview"
  "farsheet|1200|-|bench/tablefiles/bench_farsheet"
  "direct_read|1800|-|bench/tablefiles/bench_direct_read"
  "direct_read_wine|2400|-|@bench/tablefiles/run-wine.sh direct_read"
  "answers|900|-|bench/answers/bench_answers"
  "register|900|-|bench/selection/bench_register"
  "transfer|900|-|bench/transfer/bench_transfer"
  "transfer_window|900|-|bench/transfer/bench_transfer_window"
  "automation|900|-|bench/automation/bench_automation"
  "settings|600|< 50 ms|bench/settings/bench_settings"
  "settings_kill|1800|-|bench/settings/bench_settings_kill bench/settings/settings_kill_writer --kills 1000 --program app/tamblin --start-every 100"
  "codepage|600|-|bench/platform/bench_codepage"
  "desktop|600|-|bench/platform/bench_desktop"
)

selected=()
for entry in "${benches[@]}"; do
  name=${entry%%|*}
  if [ $# -eq 0 ]; then
    selected+=("$entry")
  else
    for want in "$@"; do
      case $name in *"$want"*) selected+=("$entry"); break ;; esac
    done
  fi
done
[ ${#selected[@]} -gt 0 ] || { echo "run.sh: no benchmark matches: $*" >&2; exit 2; }

targets=(tamblin bench_bare_window settings_kill_writer)
for entry in "${selected[@]}"; do
  command=${entry##*|}
  program=${command%% *}
  [ "${program#@}" = "$program" ] && targets+=("$(basename "$program")")
done
echo "building ${targets[*]}" >&2
if ! nice -n 19 cmake --build "$build" -j2 --target "${targets[@]}" >"$build/bench-build.log" 2>&1; then
  echo "run.sh: the build failed, see $build/bench-build.log" >&2
  exit 1
fi

logs=$build/bench-logs
mkdir -p "$logs"
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

for entry in "${selected[@]}"; do
  IFS='|' read -r name limit qtestGoal command <<<"$entry"
  [ "${command#@}" = "$command" ] || command=$here/${command#@}
  log=$logs/$name.log
  echo "running $name (at most $limit s)" >&2
  start=$(date +%s)
  (cd "$build" && exec timeout --kill-after=20 "$limit" $command) >"$log" 2>&1
  status=$?
  echo "  $name ended with $status after $(($(date +%s) - start)) s; report in $log" >&2
  before=$(wc -l <"$rows")
  grep -a $'^FIGURE\t' "$log" | cut -f2- >>"$rows"
  # QTest benchmarks: "RESULT : Class::function():"tag":" followed by "  value unit per iteration".
  awk -v goal="$qtestGoal" '
    /^RESULT : / {
      figure = $0; sub(/^RESULT : /, "", figure); sub(/:$/, "", figure)
      if ((getline line) > 0) {
        split(line, f, " ")
        unit = f[2]; sub(/^msecs$/, "ms", unit)
        printf "%s\t%s\t%s %s per iteration\t-\t-\n", figure, goal, f[1], unit
      }
    }' "$log" >>"$rows"
  if [ "$(wc -l <"$rows")" -eq "$before" ]; then
    case $status in
      124|137) why="did not end within $limit s" ;;
      *) why="FAILED (exit $status)" ;;
    esac
    printf '%s\t-\t%s\t-\t-\n' "$name" "$why" >>"$rows"
  elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    printf '%s\t-\tdid not end within %s s (figures above are partial)\t-\t-\n' "$name" "$limit" >>"$rows"
  fi
done

awk -F '\t' '
  { for (i = 1; i <= 5; ++i) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    split("figure|goal|measured|peer|ratio", head, "|")
    for (i = 1; i <= 5; ++i) if (length(head[i]) > w[i]) w[i] = length(head[i])
    line = ""
    for (i = 1; i <= 5; ++i) line = line sprintf("%-" w[i] "s  ", head[i])
    print line
    line = ""
    for (i = 1; i <= 5; ++i) { d = ""; for (k = 0; k < w[i]; ++k) d = d "-"; line = line d "  " }
    print line
    for (r = 1; r <= NR; ++r) {
      line = ""
      for (i = 1; i <= 5; ++i) line = line sprintf("%-" w[i] "s  ", cell[r, i])
      print line
    }
  }' "$rows"
