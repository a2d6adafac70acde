#!/usr/bin/env bash
# Checks a Windows package without running it, from its zip (the same files the installer holds):
#   - every .exe and .dll is a PE file of the target's machine (i686: PE32 for i386; x86_64: PE32+);
#   - tamblin.exe and tamblin-scripthost.exe are Windows GUI programs (no console window when the
#     shortcut or the program starts them), tamblin-settings.exe a console tool;
#   - every DLL that a file of the package imports is in the package, or is one of Windows' own
#     DLLs (the list below); the Firebird client is only delay-loaded (it is M.E.Doc's, copied in
#     by the program).
#   scripts/check-windows-package.sh [i686|x86_64]      after scripts/package-windows.sh
set -uo pipefail
cd "$(dirname "$0")/.."
target=${1:-i686}
case "$target" in
  i686) format=pei-i386 magic=010b bits=32-bit ;;
  x86_64) format=pei-x86-64 magic=020b bits=64-bit ;;
  *) echo "check-windows-package.sh: unknown target '$target' (i686 or x86_64)" >&2; exit 2 ;;
esac
objdump=$target-w64-mingw32-objdump
zip=$(ls build-windows-$target/dist/Tamblin-*-$target.zip 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "FAIL: no package zip in build-windows-$target/dist (run scripts/package-windows.sh $target)"; exit 1; }

# Windows' own DLLs that the programs, Qt and its plugins may import (lower case). Anything
# else must be shipped.
system_dlls=" advapi32.dll authz.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll d3d9.dll d3d11.dll
  d3d12.dll dbghelp.dll dnsapi.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll
  mpr.dll msvcrt.dll ncrypt.dll netapi32.dll ntdll.dll ole32.dll oleaut32.dll opengl32.dll psapi.dll rpcrt4.dll
  secur32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll
  winhttp.dll winmm.dll winspool.drv ws2_32.dll wtsapi32.dll "
system_dlls=" $(echo $system_dlls) "
# Delay-loaded only: M.E.Doc's Firebird client, which the program copies beside itself.
delay_allowed=" fbclient.dll fbembed.dll "

work=$(mktemp -d /tmp/tamblin-pe-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || { echo "FAIL: cannot unpack $zip"; exit 1; }
pkg=$work/Tamblin
declare -A shipped=()
while IFS= read -r f; do shipped[$(basename "${f,,}")]=1; done < <(find "$pkg" -maxdepth 1 -type f)

failures=0
fail() { echo "FAIL: $bits package ($target): $*"; failures=$((failures + 1)); }
files=0
while IFS= read -r file; do
  name=${file#$pkg/}
  files=$((files + 1))
  dump=$("$objdump" -p "$file" 2>&1) || { fail "$name is no PE file objdump reads: $(echo "$dump" | head -1)"; continue; }
  grep -q "file format $format\$" <<< "$dump" || fail "$name is not $format: $(grep -m1 'file format' <<< "$dump")"
  grep -q "^Magic[[:space:]]*$magic" <<< "$dump" || fail "$name: optional header magic is not $magic"
  subsystem=$(sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))/\1/p' <<< "$dump")
  case "${name,,}" in
    tamblin.exe|tamblin-scripthost.exe) want="Windows GUI" ;;
    tamblin-settings.exe) want="Windows CUI" ;;
    *.exe) want="Windows GUI" ;; # the uninstaller and the like
    *) want="" ;;
  esac
  [ -z "$want" ] || [ "$subsystem" = "$want" ] || fail "$name is of the $subsystem subsystem, $want expected"
  # The section of ordinary imports ends where the delay-import one starts.
  for dll in $(awk '/^The Delay Import Tables/{d=1} /^[[:space:]]*DLL Name:/{print (d ? "delay:" : "") $3}' <<< "$dump"); do
    lower=${dll,,}
    if [[ "$lower" == delay:* ]]; then
      lower=${lower#delay:}
      [[ "$delay_allowed" == *" $lower "* || -n "${shipped[$lower]:-}" || "$system_dlls" == *" $lower "* ]] ||
        fail "$name delay-loads ${dll#delay:}, which is neither shipped nor Windows' own"
      continue
    fi
    [[ "$lower" == api-ms-win-* ]] && continue # API sets: Windows resolves them itself
    [ -n "${shipped[$lower]:-}" ] || [[ "$system_dlls" == *" $lower "* ]] ||
      fail "$name imports $dll, which is neither in the package nor one of Windows' own DLLs"
  done
done < <(find "$pkg" -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
[ "$files" -ge 4 ] || fail "only $files programs and libraries in $zip"
if [ "$failures" -eq 0 ]; then
  echo "$bits package passed ($target): $files PE files of $format, subsystems as expected, every import shipped or Windows' own"
  exit 0
fi
exit 1
