#!/usr/bin/env bash
# Builds Tamblin and starts it on a demo set-up in build/demo: a program folder with two demo
# firms in FIRM_SETTINGS.INI, and the M.E.Doc stand-in installed in build/demo/medoc with a
# seeded database. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tamblin tamblin-settings medoc-sandbox tamblin_scripthost onec_standin

demo="$PWD/build/demo"
mkdir -p "$demo"
cp -f build/app/tamblin build/app/tamblin-settings build/app/tamblin-scripthost.exe "$demo/"

# The 1C stand-in in the demo's wine prefix, with last month's documents.
if [ ! -f "$demo/wine/system.reg" ]; then
  sandbox/onec/register-standin.sh "$demo/wine" "$PWD/build/sandbox/onec/onec-standin.dll"
fi
mkdir -p "$demo/onec"
[ -f "$demo/onec/onec-data.txt" ] || sed "s/@M@/$(date -d "$(date +%Y-%m-01) -1 day" +%m.%Y)/g" \
  sandbox/onec/demo-data.txt > "$demo/onec/onec-data.txt"
export TAMBLIN_WINEPREFIX="$demo/wine"
export TAMBLIN_ONEC_DATA="Z:${demo//\//\\}\\onec\\onec-data.txt"

# The M.E.Doc stand-in's installation, with its database seeded once.
if [ ! -f "$demo/medoc/db/Zvit.fdb" ]; then
  build/sandbox/medoc/medoc-sandbox --install "$demo/medoc" --seed sandbox/medoc/demo-seed.sql
fi

if [ ! -f "$demo/FIRM_SETTINGS.INI" ]; then
  pass1=$(printf 'demo\n' | "$demo/tamblin-settings" encrypt)
  pass1c=$(printf 'demo\n' | "$demo/tamblin-settings" encrypt)
  cat > "$demo/FIRM_SETTINGS.INI" <<INI
; Demo firms. Passwords are stored encoded: echo secret | ./tamblin-settings encrypt
[ТОВ "Ромашка"]
EDRPOU=12345678
Filiya_Medoc=0
Path_Medoc=$demo/medoc/ezvit.exe
Login_Medoc=demo
Pass_Medoc=$pass1
Medoc_baza=$demo/medoc/db/Zvit.fdb
AutoCloseMedoc=1
Typ_1C=1С8.3
Path_1c=C:\1C\Демо
Login_1c=Бухгалтер
Pass_1c=$pass1c

[ПП "Калина"]
EDRPOU=87654321
Filiya_Medoc=1
Path_Medoc=$demo/medoc/ezvit.exe
Login_Medoc=demo
Pass_Medoc=$pass1
Medoc_baza=$demo/medoc/db/Zvit.fdb
AutoCloseMedoc=1
INI
fi
# First start: the window placed and the first demo firm selected.
[ -f "$demo/SETTINGS.INI" ] || printf '[FormGovQry]\nLeft=40\nTop=30\nWidth=1001\nHeight=560\nfirm_name=%s\n' \
  'ТОВ "Ромашка"' > "$demo/SETTINGS.INI"
[ -f "$demo/Installing.INI" ] || printf '[Form1]\nGovQryProgram=%s\n' "1.0" > "$demo/Installing.INI"

exec "$demo/tamblin"
