#!/usr/bin/env bash
# The README's demo with the Windows build under wine: the 64-bit build (these machines run no
# 32-bit programs), the M.E.Doc stand-in (ezvit.exe, an out-of-process COM server) registered in
# a wine prefix inside the demo folder, and the demo database on a Firebird server of this run's
# own, reached through the tests' winelib client. The program folder is build/demo-windows.
# Installs missing Debian packages first; needs the Qt for Windows (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/setup-debian.sh
scripts/build-windows.sh x86_64 medoc-sandbox wine_fbclient
build=$root/build-windows-x86_64
toolchains=${TAMBLIN_WINDOWS_TOOLCHAINS:-$(cd .. && pwd)/shared/toolchains}
qt=$toolchains/qt6-mingw-x86_64
demo=$root/build/demo-windows
mkdir -p "$demo/sqldrivers" "$demo/intl"
cp -f "$build/app/tamblin.exe" "$build/app/tamblin-settings.exe" "$build/app/tamblin-scripthost.exe" "$demo/"
cp -f "$build/plugins/sqldrivers/qsqlibase.dll" "$demo/sqldrivers/"
# The client library of this machine's Firebird behind Windows entry points (never shipped), and
# stand-ins of the embedded engine's files, which the program would otherwise copy from M.E.Doc.
cp -f "$build/wine-fbclient/fbclient.dll" "$demo/"
for f in fbembed.dll icudt30.dll icuuc30.dll firebird.conf firebird.msg intl/fbintl.conf intl/fbintl.dll; do
  [ -f "$demo/$f" ] || echo "demo stand-in of a Firebird file" > "$demo/$f"
done

. scripts/wine-env.sh
wine_prefix "$demo/wine" "$build"

# Everything else runs beside the run's own Firebird server; the demo database stays in the
# demo folder between runs.
start=$(cat <<'RUN'
set -euo pipefail
demo=$1 build=$2
. scripts/wine-env.sh
if [ ! -f "$demo/medoc/db/Zvit.fdb" ]; then
  "$wine" "$build/ezvit.exe" --install "$(winpath "$demo/medoc")" \
    --seed "$(winpath "$PWD/sandbox/medoc/demo-seed.sql")"
fi
"$wine" "$demo/medoc/ezvit.exe" /regserver
if [ ! -f "$demo/FIRM_SETTINGS.INI" ]; then
  pass=$(printf 'demo\n' | "$wine" "$demo/tamblin-settings.exe" encrypt | tr -d '\r')
  medoc=$(winpath "$demo/medoc")
  cat > "$demo/FIRM_SETTINGS.INI" <<INI
; Demo firms. Passwords are stored encoded: echo secret | tamblin-settings.exe encrypt
[ТОВ "Ромашка"]
EDRPOU=12345678
Filiya_Medoc=0
Path_Medoc=$medoc\\ezvit.exe
Login_Medoc=demo
Pass_Medoc=$pass
Medoc_baza=$demo/medoc/db/Zvit.fdb
AutoCloseMedoc=1

[ПП "Калина"]
EDRPOU=87654321
Filiya_Medoc=1
Path_Medoc=$medoc\\ezvit.exe
Login_Medoc=demo
Pass_Medoc=$pass
Medoc_baza=$demo/medoc/db/Zvit.fdb
AutoCloseMedoc=1
INI
fi
# The database through this run's server, whose port changes from run to run.
sed -i "/^Medoc_server=/d; /^Medoc_baza=/a Medoc_server=127.0.0.1/$TAMBLIN_FIREBIRD_PORT" "$demo/FIRM_SETTINGS.INI"
[ -f "$demo/SETTINGS.INI" ] || printf '[FormGovQry]\nLeft=40\nTop=30\nWidth=1001\nHeight=560\nfirm_name=%s\n' \
  'ТОВ "Ромашка"' > "$demo/SETTINGS.INI"
[ -f "$demo/Installing.INI" ] || printf '[Form1]\nGovQryProgram=%s\n' "1.0" > "$demo/Installing.INI"
"$wine" "$demo/tamblin.exe"
RUN
)
exec scripts/with-private-firebird.sh bash -c "$start" demo "$demo" "$build"
