#!/bin/sh
# Runs one fuzz target for a while: scripts/fuzz.sh TARGET SECONDS
# TARGET: ini tablefiles password stationconfig automation answertree documentfilter onecrecords spreadsheet sheetfile plainxml
# Builds build-fuzz (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) when
# needed, starts from the target's seeds, and leaves crashing inputs in build-fuzz/fuzz-crashes.
# TAMBLIN_FUZZ_RUNS=N stops it after N executions instead (whichever comes first).
# A crash found is copied into tests/fuzz/regressions/TARGET with its fix, so CTest replays it.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 TARGET SECONDS" >&2; exit 2; }
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAMBLIN_FUZZ_BUILD:-$root/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  launcher=
  command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DTAMBLIN_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
fi
cmake --build "$build" --target "fuzz_$target" "fuzz_replay_$target"
corpus=$build/fuzz-corpus/$target
crashes=$build/fuzz-crashes/$target
mkdir -p "$corpus" "$crashes"
"$build/tests/fuzz/fuzz_replay_$target" --write-seeds "$corpus"
set -- "$corpus"
[ -d "$root/tests/fuzz/regressions/$target" ] && set -- "$@" "$root/tests/fuzz/regressions/$target"
runs=${TAMBLIN_FUZZ_RUNS:--1}
# Recording a stack at every allocation costs most of the time of these small parsers; a crash
# input is replayed with full stacks by running the target on that one file.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@"
