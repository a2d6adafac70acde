#!/usr/bin/env bash
# Runs the 64-bit Windows build under wine: the Windows tests through ctest (each test program
# started by wine64), then the password codec of the Windows tool against the Linux tool in both
# directions and for both key lengths. Uses a private wine prefix that it creates and removes.
#   scripts/test-windows.sh [--no-build] [ctest arguments ...]
# Needs the Linux build in build/ for the codec check (TAMBLIN_LINUX_BUILD to use another).
# Exit status 3: the Qt for x86_64 Windows is missing (see scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_first=1
if [ "${1:-}" = "--no-build" ]; then build_first=0; shift; fi

. "$root/scripts/wine-env.sh"
[ -x "$wine" ] || { echo "test-windows.sh: $wine is missing (scripts/setup-debian.sh installs wine64)" >&2; exit 2; }
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-x86_64
if [ $build_first -eq 1 ]; then
  scripts/build-windows.sh x86_64 windows-tests
fi
build=$root/build-windows-x86_64
linux_tool=${TAMBLIN_LINUX_BUILD:-$root/build}/app/tamblin-settings

prefix=$(mktemp -d /tmp/tamblin-wine.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
start=$(date +%s)
wine_prefix "$prefix" "$build" || exit 1

status=0
# One display for the run: the window tests need a desktop, wine draws on X. The database tests
# reach a Firebird server of the run's own.
( cd "$build" && "$root/scripts/with-private-firebird.sh" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure "$@" ) || status=1

# The password codec: what one system's tool writes, the other's reads, both key lengths.
if [ -x "$linux_tool" ]; then
  folder=$(mktemp -d)
  failures=0
  for bits in 128 40; do
    for text in "secret1" "Пароль Їжак №5" "  blanks;=[x]  "; do
      linux_value=$(printf '%s\n' "$text" | TAMBLIN_PROGRAM_FOLDER=$folder "$linux_tool" --key-bits $bits encrypt)
      wine_reads=$(TAMBLIN_PROGRAM_FOLDER=$(winpath "$folder") timeout 60 "$wine" "$build/app/tamblin-settings.exe" --key-bits $bits decrypt "$linux_value" | tr -d '\r')
      wine_value=$(printf '%s\n' "$text" | TAMBLIN_PROGRAM_FOLDER=$(winpath "$folder") timeout 60 "$wine" "$build/app/tamblin-settings.exe" --key-bits $bits encrypt | tr -d '\r')
      linux_reads=$(TAMBLIN_PROGRAM_FOLDER=$folder "$linux_tool" --key-bits $bits decrypt "$wine_value")
      if [ "$wine_reads" != "$text" ]; then
        echo "FAIL codec $bits bits: Linux wrote $linux_value for '$text', the Windows tool read '$wine_reads'"; failures=$((failures + 1))
      fi
      if [ "$linux_reads" != "$text" ]; then
        echo "FAIL codec $bits bits: the Windows tool wrote $wine_value for '$text', Linux read '$linux_reads'"; failures=$((failures + 1))
      fi
    done
  done
  rm -rf "$folder"
  if [ $failures -eq 0 ]; then
    echo "PASS codec: the Windows tool (CryptoAPI) and the Linux tool read each other's values, 128 and 40 bits"
  else
    status=1
  fi
else
  echo "FAIL codec: no Linux tamblin-settings at $linux_tool to compare with"
  status=1
fi
echo "Windows tests under wine: $(( $(date +%s) - start )) s"
exit $status
