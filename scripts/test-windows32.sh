#!/usr/bin/env bash
# The 32-bit smoke run: the build we ship (i686) run where this machine can run it. The kernel
# here refuses 32-bit code, so qemu-user, registered through binfmt_misc, runs Debian's 32-bit
# wine inside a Debian root of its own (amd64 + i386: nothing i386 is ever installed on the host,
# whose wine64 would change how it makes prefixes), with our shim for three gaps of qemu 7.2
# (win32-emulation/qemu-noreplace.c). In a 64-bit prefix with WoW64, as on a user's 64-bit Windows:
#   - the 32-bit installer installs silently, with its files and its Start-menu link;
#   - the installed tamblin-settings.exe decodes values the Linux tool encoded (128 and 40 bits),
#     and the Linux tool decodes what it encoded;
#   - the installed tamblin-scripthost.exe runs the program's own 1C document-reading script
#     (tests/onec/onec-script-text prints it) against the 32-bit 1C stand-in through the 32-bit
#     Script Control; a 1C that stops answering is ended at the time limit; a script error comes
#     back with its text.
# Each check prints "32-bit ... passed" or "FAIL: ..."; the run fails on any FAIL.
#   scripts/test-windows32.sh    after scripts/package-windows.sh i686 and the Linux build (build/)
#   scripts/test-windows32.sh --prepare   only makes the root (and its shim)
# The root is kept in $TAMBLIN_I386_ROOT (default /var/cache/tamblin/i386root) and made again,
# about 2.5 minutes, when it is missing or its package list changed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
build32=$root/build-windows-i686
linux=${TAMBLIN_LINUX_BUILD:-$root/build}
setup=$(ls "$build32"/dist/Tamblin-*-i686-setup.exe 2>/dev/null | head -1)
standin=$(find "$build32" -name onec-standin.dll -not -path "*/package/*" 2>/dev/null | head -1)
settings_tool=$linux/app/tamblin-settings
script_text=$linux/tests/onec/onec-script-text
R=${TAMBLIN_I386_ROOT:-/var/cache/tamblin/i386root}
# It is removed and made anew: never a folder that holds anything else.
case "$R" in /*/*) ;; *) echo "FAIL: 32-bit smoke run: TAMBLIN_I386_ROOT must be a folder of its own, not '$R'"; exit 1 ;; esac

failures=0
passed=0
pass() { echo "32-bit $* passed"; passed=$((passed + 1)); }
fail() { echo "FAIL: 32-bit $*"; failures=$((failures + 1)); }
fatal() { echo "FAIL: 32-bit smoke run: $*"; exit 1; }

for tool in qemu-i386-static mmdebstrap; do
  command -v "$tool" >/dev/null || fatal "$tool is missing (scripts/setup-debian.sh installs it)"
done
[ "$(id -u)" -eq 0 ] || fatal "needs root (binfmt_misc, mounts and chroot)"

# One run at a time in a root.
mkdir -p "$(dirname "$R")"
exec 8> "$R.lock"
flock -w 900 8 || fatal "another run kept $R.lock for 15 minutes"

# ------------------------------------------------------------------ the root
# Changing this list makes the root again.
root_packages=wine,wine32:i386,wine64,libwine:i386,locales,procps,gcc,gcc-multilib,libc6-dev
if [ ! -x "$R/usr/lib/wine/wine" ] || [ "$(cat "$R/.tamblin-packages" 2>/dev/null)" != "$root_packages" ]; then
  rm -rf "$R"
  # The host's own Debian mirrors, as its apt sources name them.
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  security=$(awk '/^URIs:/{u=$2} END{print u}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  [ -n "$mirror" ] || mirror=$(awk '$1=="deb" && $3=="bookworm"{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  [ -n "$security" ] || security=$(awk '$1=="deb" && $3 ~ /security/{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  [ -n "$mirror" ] || fatal "no Debian mirror found in the host's apt sources"
  step=$(date +%s)
  log=$(mktemp /tmp/tamblin-mmdebstrap.XXXXXX)
  timeout 1200 mmdebstrap --mode=root --variant=apt --architectures=amd64,i386 --include="$root_packages" \
    --customize-hook='echo "uk_UA.UTF-8 UTF-8" >> "$1/etc/locale.gen"; chroot "$1" locale-gen' \
    bookworm "$R" "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    ${security:+"deb $security bookworm-security main"} > "$log" 2>&1 ||
    { tail -20 "$log"; rm -rf "$R"; fatal "making the Debian root with mmdebstrap failed (log above)"; }
  rm -f "$log"
  echo "$root_packages" > "$R/.tamblin-packages"
  echo "32-bit root made in $(( $(date +%s) - step )) s: $R"
fi
# The shim, built in the root for its 32-bit libc (and an empty twin for the 64-bit programs
# that the same LD_PRELOAD reaches, through $LIB).
shim_src=scripts/win32-emulation/qemu-noreplace.c
shim_sum=$(sha256sum "$shim_src" | cut -d' ' -f1)
if [ "$(cat "$R/.tamblin-shim" 2>/dev/null)" != "$shim_sum" ]; then
  mkdir -p "$R/root/shim"
  cp "$shim_src" "$R/root/shim/"
  echo 'int tamblin_shim_unused;' > "$R/root/shim/empty.c"
  chroot "$R" sh -c 'cd /root/shim &&
    gcc -m32 -O2 -Wall -shared -fPIC -o /usr/lib/i386-linux-gnu/qemu-noreplace.so qemu-noreplace.c -ldl &&
    gcc -O2 -shared -fPIC -o /usr/lib/x86_64-linux-gnu/qemu-noreplace.so empty.c' ||
    fatal "building the qemu shim in the root failed"
  echo "$shim_sum" > "$R/.tamblin-shim"
fi

[ "${1:-}" = "--prepare" ] && { echo "32-bit root ready: $R"; exit 0; }
[ -n "$setup" ] || fatal "no 32-bit installer in $build32/dist (run scripts/package-windows.sh i686)"
for f in "$standin" "$settings_tool" "$script_text"; do
  [ -n "$f" ] && [ -f "$f" ] || fatal "${f:-onec-standin.dll} is missing (the i686 build and the Linux build make it)"
done

# ------------------------------------------------------------------ emulation, mounts, clean-up
registered=""
mounts=()
cleanup() {
  [ -d "$R/root/t/pfx" ] && chroot "$R" env WINEPREFIX=/root/t/pfx /usr/lib/wine/wineserver -k 2>/dev/null
  # Wine processes whose wineserver has gone: every process whose root is this root was started
  # by this run; each is ended by its id.
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$R" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"; done
  # The machine is left as it was found.
  [ -n "$registered" ] && echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386
}
trap cleanup EXIT

# Debian registers no qemu-i386 for amd64 hosts. F: the interpreter is opened now, so it also
# serves the programs in the root.
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  [ -e /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc ||
    fatal "cannot mount binfmt_misc"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    > /proc/sys/fs/binfmt_misc/register || fatal "cannot register qemu-i386 with binfmt_misc"
  registered=1
fi
for m in proc sys dev dev/pts; do
  mountpoint -q "$R/$m" && continue
  if [ "$m" = proc ]; then mount -t proc proc "$R/proc"; else mount --bind "/$m" "$R/$m"; fi || fatal "cannot mount $R/$m"
  mounts+=("$R/$m")
done

work=$R/root/t
rm -rf "$work"
mkdir -p "$work"
# A command in the root with a clean wine environment: the 64-bit prefix with WoW64, the
# Ukrainian locale (code page 1251), the shim.
inroot() {
  chroot "$R" /usr/bin/env -i HOME=/root USER=root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=uk_UA.UTF-8 LC_ALL=uk_UA.UTF-8 WINEPREFIX=/root/t/pfx WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LD_PRELOAD='/usr/$LIB/qemu-noreplace.so' "$@"
}
# A 32-bit Windows program: inwine32 SECONDS [VAR=VALUE ...] program arguments...
inwine32() {
  local limit=$1
  shift
  local vars=()
  while [[ "${1:-}" == *=* ]]; do vars+=("$1"); shift; done
  timeout "$limit" chroot "$R" /usr/bin/env -i HOME=/root USER=root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=uk_UA.UTF-8 LC_ALL=uk_UA.UTF-8 WINEPREFIX=/root/t/pfx WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LD_PRELOAD='/usr/$LIB/qemu-noreplace.so' "${vars[@]}" wine "$@"
}

step=$(date +%s)
inroot timeout 600 /usr/lib/wine/wine64 wineboot -i > "$work/wineboot.log" 2>&1 ||
  { tail -5 "$work/wineboot.log"; fatal "making the 64-bit prefix failed or took over 600 s"; }
inroot timeout 300 /usr/lib/wine/wineserver -w || fatal "the new prefix did not settle within 300 s"
[ -f "$work/pfx/drive_c/windows/syswow64/msscript.ocx" ] || fatal "the prefix has no 32-bit Script Control (syswow64/msscript.ocx)"
echo "32-bit prefix made in $(( $(date +%s) - step )) s"

# ------------------------------------------------------------------ the installer
# The prefix's C: path of a folder under drive_c.
win_path() { local p="C:${1#$work/pfx/drive_c}"; echo "${p//\//\\}"; }
step=$(date +%s)
cp "$setup" "$work/setup.exe"
if inwine32 300 'Z:\root\t\setup.exe' /S > "$work/setup.log" 2>&1; then
  installed=$(find "$work/pfx/drive_c/users" -path '*AppData/Local/Programs/Tamblin' -type d | head -1)
  missing=""
  for f in tamblin.exe tamblin-settings.exe tamblin-scripthost.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll \
           sqldrivers/qsqlibase.dll translations/qtbase_uk.qm SETTINGS.INI FIRM_SETTINGS.INI Installing.INI logo.ico uninstall.exe; do
    [ -n "$installed" ] && [ -f "$installed/$f" ] || missing="$missing $f"
  done
  link=$(find "$work/pfx/drive_c/users" -path '*Start Menu/Programs/Tamblin.lnk' | head -1)
  if [ -n "$missing" ]; then
    fail "installer: not installed:$missing (in ${installed:-no Tamblin folder under AppData\\Local\\Programs})"
  elif [ -z "$link" ]; then
    fail "installer: no Start-menu shortcut Tamblin.lnk"
  elif ! grep -qiF "$(win_path "$installed")\\tamblin.exe" <<< "$(strings -a "$link"; strings -a -el "$link")"; then
    fail "installer: the shortcut $link does not point at the installed $(win_path "$installed")\\tamblin.exe"
  else
    pass "installer (silent, $(( $(date +%s) - step )) s: files, Start-menu shortcut to tamblin.exe)"
  fi
else
  fail "installer: rc $? (over 300 s is 124); $(tail -3 "$work/setup.log")"
  installed=""
fi
win_installed=$(win_path "$installed")

# ------------------------------------------------------------------ the password codec
# Both tools take the pass phrase from the settings of their program folder: the installed one
# from the installed SETTINGS.INI, the Linux one from an empty folder; both use the default.
empty_folder=$(mktemp -d /tmp/tamblin-settings32.XXXXXX)
linux_settings() { TAMBLIN_PROGRAM_FOLDER=$empty_folder "$settings_tool" "$@"; }
codec() { # codec BITS SECRET
  local bits=$1 secret=$2 enc dec out
  enc=$(printf '%s\n' "$secret" | linux_settings --key-bits "$bits" encrypt) || { fail "codec $bits-bit: the Linux tool did not encrypt"; return; }
  out=$(inwine32 120 "$win_installed\\tamblin-settings.exe" --key-bits "$bits" decrypt "$enc" 2> "$work/codec.err")
  dec=${out%$'\r'}
  [ "$dec" = "$secret" ] || { fail "codec $bits-bit: the installed tool decoded the Linux value $enc as [$dec] ($(head -c 300 "$work/codec.err"))"; return; }
  out=$(printf '%s\n' "$secret" | inwine32 120 "$win_installed\\tamblin-settings.exe" --key-bits "$bits" encrypt 2> "$work/codec.err")
  enc=${out%$'\r'}
  [ -n "$enc" ] || { fail "codec $bits-bit: the installed tool encrypted nothing ($(head -c 300 "$work/codec.err"))"; return; }
  dec=$(linux_settings --key-bits "$bits" decrypt "$enc")
  [ "$dec" = "$secret" ] || { fail "codec $bits-bit: the Linux tool decoded the installed tool's $enc as [$dec]"; return; }
  pass "password codec, $bits-bit (Linux encrypts, installed decodes, and the reverse)"
}
if [ -n "$installed" ]; then
  codec 128 'Пароль 1С-128'
  codec 40 'secret40'
else
  fail "password codec: nothing installed to run"
fi
rm -rf "$empty_folder"

# ------------------------------------------------------------------ the 1C script
step=$(date +%s)
cp "$standin" "$work/onec-standin.dll"
if ! inwine32 300 'C:\windows\syswow64\regsvr32.exe' /s 'Z:\root\t\onec-standin.dll' > "$work/regsvr32.log" 2>&1; then
  fail "1C stand-in: registering the 32-bit onec-standin.dll failed; $(tail -3 "$work/regsvr32.log")"
fi
host="$win_installed\\tamblin-scripthost.exe"
data_win='Z:\root\t\onec-data.txt'
# read_documents LABEL 1C-KIND KIND-INDEX EXPECTED-ROWS: the program's script for the period
# of the stand-in's data, run by the installed script host; its rows as the program reads them.
read_documents() {
  local label=$1 typ=$2 kind=$3 expected=$4 dates rc rows
  cp tests/onec/onec-data.txt "$work/onec-data.txt"
  rm -f "$work/onec-data.txt.journal"
  dates=$("$script_text" select "$typ" "$kind" 01.12.2016 31.12.2016 2>&1 > "$work/select.vbs") ||
    { fail "1C script ($label): not generated: $dates"; return; }
  inwine32 120 TAMBLIN_ONEC_DATA="$data_win" "$host" run 'Z:\root\t\select.vbs' Square $dates \
    > "$work/select.out" 2> "$work/select.err"
  rc=$?
  [ $rc -eq 0 ] || { fail "1C script ($label): the script host ended with rc $rc: $(head -c 400 "$work/select.err")"; return; }
  rows=$("$script_text" decode < "$work/select.out")
  [ "$rows" = "$expected" ] || { fail "1C script ($label): read [$rows], expected [$expected]"; return; }
  pass "1C script ($label: the program's script through the 32-bit Script Control, $(echo "$rows" | wc -l) documents)"
}
read_documents "7.7, tax invoices" '1С7.7 локальная версия' 0 \
'30000005|ТОВ "Ромашка"|15|05.12.2016
40000008|Петренко Іван Іванович| 7 |31.12.2016'
read_documents "8.3, tax invoices" '1С8.3' 0 \
'30000005|ТОВ "Ромашка"Київ|15|05.12.2016
40000008|ФОП Петренко І.І.| 7 |31.12.2016'

# A 1C that stops answering: the run is ended at its time limit and nothing of it keeps running
# (the stand-in beats its heartbeat file every 100 ms while the process that called it lives).
limit=20
{ cat tests/onec/onec-data.txt; printf 'hang\tВыбрать\n'; } > "$work/onec-data.txt"
rm -f "$work/onec-data.txt.journal" "$work/onec-data.txt.hang"
"$script_text" select '1С8.3' 0 01.12.2016 31.12.2016 > "$work/select.vbs" 2> "$work/dates"
t=$(date +%s)
inwine32 "$limit" TAMBLIN_ONEC_DATA="$data_win" "$host" run 'Z:\root\t\select.vbs' Square $(cat "$work/dates") \
  > "$work/hang.out" 2>&1
rc=$?
waited=$(( $(date +%s) - t ))
size=$(stat -c %s "$work/onec-data.txt.hang" 2>/dev/null || echo 0)
sleep 1.5
if [ $rc -ne 124 ]; then
  fail "1C time limit: the run into a hanging 1C ended by itself with rc $rc after $waited s: $(head -c 300 "$work/hang.out")"
elif [ "$size" -eq 0 ]; then
  fail "1C time limit: the script never reached the hanging member (no heartbeat)"
elif [ "$(stat -c %s "$work/onec-data.txt.hang")" -ne "$size" ]; then
  fail "1C time limit: the script host still runs after its time limit (the heartbeat grows)"
else
  pass "1C time limit (a hanging 1C ended at $limit s, nothing left running)"
fi

# A script error: an 8.x base without the documents' collection. 1C's own message comes back
# where the script engine passes it on; wine 8's passes on only an error code.
printf 'login\tБухгалтер\tpw1\npath\tD:\\Бази\\Торг\n' > "$work/onec-data.txt"
"$script_text" select '1С8.3' 2 01.12.2016 31.12.2016 > "$work/select.vbs" 2> "$work/dates"
inwine32 120 TAMBLIN_ONEC_DATA="$data_win" "$host" run 'Z:\root\t\select.vbs' Square $(cat "$work/dates") \
  > "$work/error.out" 2> "$work/error.err"
rc=$?
text=$(tr -d '\r' < "$work/error.err" | head -c 300)
if [ $rc -ne 3 ]; then
  fail "1C script error: rc $rc (3 expected), output [$(head -c 200 "$work/error.out")], error [$text]"
elif [ -z "$text" ]; then
  fail "1C script error: rc 3 without a text"
elif ! LC_ALL=C grep -q $'[\x80-\xff]' <<< "$text" && ! grep -qx 'script error 0x[0-9A-F]\{8\}' <<< "$text"; then
  fail "1C script error: neither 1C's message (Cyrillic) nor the error's code: [$text]"
else
  pass "1C script error (rc 3, reported as \"$text\")"
fi

echo "32-bit smoke run: $passed checks passed, $failures failed, $(( $(date +%s) - started )) s"
[ "$failures" -eq 0 ]
