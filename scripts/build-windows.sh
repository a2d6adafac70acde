#!/usr/bin/env bash
# Cross-builds the Windows programs into build-windows-<target>/ (target i686, the default and
# the one shipped, or x86_64, the one the wine tests run).
#   scripts/build-windows.sh [i686|x86_64] [extra cmake --build targets ...]
# The Qt for the target is looked for in $TAMBLIN_WINDOWS_TOOLCHAINS (default ../shared/toolchains
# beside the checkout). Exit status 3 means that folder is missing: build it with its recipe
# (build-qt6-mingw.sh there, about an hour on two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-i686}
shift || true
case "$target" in
  i686|x86_64) ;;
  *) echo "build-windows.sh: unknown target '$target' (i686 or x86_64)" >&2; exit 2 ;;
esac
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-$target
if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "build-windows.sh: no Qt for $target in $qt; rebuild it with $toolchains/build-qt6-mingw.sh $target $qt" >&2
  exit 3
fi
for tool in "$target-w64-mingw32-g++-posix" cmake ninja; do
  command -v "$tool" >/dev/null || { echo "build-windows.sh: $tool is missing (scripts/setup-debian.sh installs it)" >&2; exit 2; }
done

build=build-windows-$target
# zlib's minizip for the spreadsheet reader, built once from Debian's sources into the build tree.
if [ ! -f "$build/minizip/lib/libminizip.a" ]; then
  scripts/build-minizip-mingw.sh "$target" "$PWD/$build/minizip"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/windows-$target.cmake" \
  -DQT_MINGW_PREFIX="$qt" -DCMAKE_PREFIX_PATH="$qt" -DTAMBLIN_MINIZIP_PREFIX="$PWD/$build/minizip" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
log=$(mktemp /tmp/tamblin-build-windows.XXXXXX)
trap 'rm -f "$log"' EXIT
nice -n 19 cmake --build "$build" -j2 --target tamblin tamblin-settings tamblin_scripthost qsqlibase onec_standin "$@" 2>&1 |
  tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
# The build we ship compiles without a warning under -Wall -Wextra: in 32-bit code a warning is
# often a pointer cut to 32 bits or a wrong calling convention. (Only what was compiled in this
# run is seen; ccache replays the warnings of what it had kept.)
if [ "$target" = i686 ] && grep -q 'warning:' "$log"; then
  echo "build-windows.sh: the 32-bit build must compile without warnings:" >&2
  grep 'warning:' "$log" >&2
  exit 1
fi
echo "Windows programs ($target): $build/app/tamblin.exe $build/app/tamblin-settings.exe $build/app/tamblin-scripthost.exe"
