#!/usr/bin/env bash
# Tries the 64-bit installer under wine in a private prefix: it installs silently into the
# user's programs folder with its Start-menu shortcut, the program started through the shell as
# the shortcut starts it shows its main window and no console window (screenshot saved as
# build-windows-x86_64/dist/installed-main-window.png), and the uninstaller removes it again.
#   scripts/test-windows-installer.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = "--no-build" ]; then
  scripts/package-windows.sh x86_64 --no-build >/dev/null
else
  scripts/package-windows.sh x86_64 >/dev/null
fi
build=$root/build-windows-x86_64
setup=$(ls "$build"/dist/Tamblin-*-x86_64-setup.exe)
wine=/usr/lib/wine/wine64

work=$(mktemp -d /tmp/tamblin-wine-setup.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/prefix" "$work/fb"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" LANG=uk_UA.UTF-8
# Nothing of the build may leak in: the installed program must find its own DLLs.
unset WINEPATH QT_PLUGIN_PATH

# A display of our own whose screen Xvfb keeps as a file, for the screenshot.
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -fbdir "$work/fb" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb gave no display within 10 s"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

fail() { echo "FAIL: $*"; exit 1; }
timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || fail "creating the wine prefix failed or took over 300 s"
# Let the new prefix settle before the first program starts (see test-windows.sh).
timeout 120 /usr/lib/wine/wineserver -w || fail "the new wine prefix did not settle within 120 s"

step=$(date +%s)
timeout 120 "$wine" "$setup" /S || fail "the installer failed or took over 120 s"
installed=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Programs/Tamblin' -type d | head -1)
[ -n "$installed" ] || fail "no Tamblin folder under the user's AppData\\Local\\Programs"
for f in tamblin.exe tamblin-settings.exe tamblin-scripthost.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll sqldrivers/qsqlibase.dll translations/qtbase_uk.qm translations/qtbase_ru.qm SETTINGS.INI FIRM_SETTINGS.INI Installing.INI logo.ico uninstall.exe; do
  [ -f "$installed/$f" ] || fail "the installer did not put $f into $installed"
done
link=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Tamblin.lnk' | head -1)
[ -n "$link" ] || fail "no Start-menu shortcut Tamblin.lnk"
echo "PASS installed in $(( $(date +%s) - step )) s: $installed, shortcut $link"

# Windowed programs: started from the shortcut, neither opens a console window.
for f in tamblin.exe tamblin-scripthost.exe; do
  grep -q '^Subsystem.*(Windows GUI)' <<< "$(x86_64-w64-mingw32-objdump -p "$installed/$f")" ||
    fail "the installed $f is not a Windows GUI program"
done
# The installed program, started through the shell as its Start-menu shortcut starts it, shows
# its main window and no console window (a console's window belongs to conhost.exe).
win_installed="C:${installed#$WINEPREFIX/drive_c}"
"$wine" rundll32.exe shell32.dll,ShellExec_RunDLL "${win_installed//\//\\}\\tamblin.exe" >/dev/null 2>&1 &
app_pid=$!
title="Запит по контрагентам"
found=""
for _ in $(seq 120); do
  if xwininfo -root -tree 2>/dev/null | grep -q "$title"; then found=1; break; fi
  sleep 0.5
done
[ -n "$found" ] || fail "no window titled \"$title\" within 60 s of starting the installed program through the shell"
windows=$(xwininfo -root -tree 2>/dev/null | grep -o '"[^"]*": ("[^"]*" "[^"]*")')
grep -q "\"$title\": (\"tamblin.exe\"" <<< "$windows" || fail "the main window is not tamblin.exe's: $windows"
if grep -qi '("conhost.exe"\|ConsoleWindowClass' <<< "$windows"; then
  fail "a console window opened beside the program: $(grep -i 'conhost\|Console' <<< "$windows")"
fi
echo "PASS started through the shell: main window, no console window ($(wc -l <<< "$windows") top-level windows)"
sleep 2 # let it finish drawing
mkdir -p "$build/dist"
python3 scripts/xwd2png.py "$work/fb/Xvfb_screen0" "$build/dist/installed-main-window.png"
echo "PASS the installed program shows \"$title\"; screenshot $build/dist/installed-main-window.png"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true

# The uninstaller copies itself away and returns at once; wait for the folder to go.
timeout 120 "$wine" "$installed/uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 120); do [ -d "$installed" ] || break; sleep 0.5; done
[ ! -d "$installed" ] || fail "the program folder is still there 60 s after uninstalling: $(cd "$installed" && find . | head)"
[ ! -e "$link" ] || fail "the Start-menu shortcut is still there after uninstalling"
echo "PASS uninstalled: program folder and shortcut removed"
