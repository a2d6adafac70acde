#!/usr/bin/env bash
# Builds the Windows installer (NSIS) and a zip of the same files from a Windows build:
#   scripts/package-windows.sh [i686|x86_64] [--no-build]
# i686 (the default) is the build to ship. Output: build-windows-<target>/dist/
#   Tamblin-<version>-<target>-setup.exe and Tamblin-<version>-<target>.zip
# Only the DLLs the programs and their plugins import are packed (read from the import tables).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-i686}
[ "${2:-}" = "--no-build" ] || scripts/build-windows.sh "$target"
case "$target" in
  i686) nsis_target=x86-unicode ;;
  x86_64) nsis_target=amd64-unicode ;;
  *) echo "package-windows.sh: unknown target '$target' (i686 or x86_64)" >&2; exit 2 ;;
esac
command -v makensis >/dev/null || { echo "package-windows.sh: makensis is missing (scripts/setup-debian.sh installs nsis)" >&2; exit 2; }
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-$target
build=build-windows-$target
version=$(sed -n 's/^project(Tamblin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$build/package/Tamblin
dist=$build/dist
rm -rf "$build/package" && mkdir -p "$stage" "$dist"

# The program and its tools; tamblin-scripthost.exe runs the 1C scripts in a process of their own.
cp "$build/app/tamblin.exe" "$build/app/tamblin-settings.exe" "$build/app/tamblin-scripthost.exe" "$stage/"
# Plugins: the Windows platform, its native style and the icon reader.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$stage/$plugin"
done
# Qt's own texts (file dialogs, standard buttons) in the program's languages, looked for in
# "translations" beside the program. The Qt for Windows brings none; Debian's
# qt6-translations-l10n has them for the same Qt version, and .qm files are the same everywhere.
qm_folder=${TAMBLIN_QT_TRANSLATIONS:-/usr/share/qt6/translations}
mkdir -p "$stage/translations"
for lang in uk ru; do
  [ -f "$qm_folder/qtbase_$lang.qm" ] || { echo "package-windows.sh: $qm_folder/qtbase_$lang.qm is missing (scripts/setup-debian.sh installs qt6-translations-l10n)" >&2; exit 2; }
  cp "$qm_folder/qtbase_$lang.qm" "$stage/translations/"
done
# Qt's Firebird driver, built with the programs (the client library is M.E.Doc's, copied in by
# the program itself).
mkdir -p "$stage/sqldrivers"
cp "$build/plugins/sqldrivers/qsqlibase.dll" "$stage/sqldrivers/"
# What we build carries its debug sections (about half its size); the users get it without.
"$target-w64-mingw32-strip" --strip-unneeded "$stage/tamblin.exe" "$stage/tamblin-settings.exe" \
  "$stage/tamblin-scripthost.exe" "$stage/sqldrivers/qsqlibase.dll"

# The DLLs imported, directly or through other DLLs, found in Qt's and mingw's folders.
# System DLLs (found in none of them) stay out.
search=("$qt/bin" "/usr/lib/gcc/$target-w64-mingw32/12-posix" "/usr/$target-w64-mingw32/lib")
queue=$(find "$stage" -name '*.exe' -o -name '*.dll')
declare -A packed=()
while [ -n "$queue" ]; do
  next=""
  for file in $queue; do
    for dll in $("$target-w64-mingw32-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [ -n "${packed[${dll,,}]:-}" ] && continue
      for dir in "${search[@]}"; do
        if [ -f "$dir/$dll" ]; then
          cp "$dir/$dll" "$stage/"
          packed[${dll,,}]=1
          next="$next $stage/$dll"
          break
        fi
      done
    done
  done
  queue=$next
done

# The tests' Firebird client (a winelib library) is never shipped: the client is M.E.Doc's own.
if find "$stage" -iname 'fbclient.dll*' | grep -q .; then
  echo "package-windows.sh: a Firebird client library got into the package; the program uses M.E.Doc's" >&2
  exit 1
fi
cp installer/windows/logo.ico installer/windows/SETTINGS.INI installer/windows/FIRM_SETTINGS.INI "$stage/"
printf '[Form1]\r\nGovQryProgram=%s\r\n' "$version" > "$stage/Installing.INI"

# What the uninstaller removes: the packed files, and the Firebird files the program copies in.
{
  (cd "$stage" && find . -type f | sed 's|^\./||') | while read -r f; do printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"; done
  for f in fbembed.dll icudt30.dll icuuc30.dll firebird.conf firebird.msg 'intl\fbintl.conf' 'intl\fbintl.dll'; do
    printf 'Delete "$INSTDIR\\%s"\n' "$f"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||') | while read -r d; do printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"; done
  printf 'RMDir "$INSTDIR\\intl"\n'
} > "$build/package/uninstall-files.nsh"

setup=$PWD/$dist/Tamblin-$version-$target-setup.exe
makensis -V2 -DSTAGE="$PWD/$stage" -DUNINSTALL_LIST="$PWD/$build/package/uninstall-files.nsh" \
  -DOUTFILE="$setup" -DVERSION="$version" -DTARGET=$nsis_target installer/windows/tamblin.nsi
zipfile=$PWD/$dist/Tamblin-$version-$target.zip
rm -f "$zipfile"
(cd "$build/package" && zip -qr "$zipfile" Tamblin)
echo "Installer: $setup"
echo "Zip: $zipfile"
