#!/usr/bin/env bash
# A Cyrillic login reaches the M.E.Doc stand-in (a Windows program reading its arguments in the
# ANSI code page) intact under wine whatever locale the caller has: scripts/wine-env.sh pins it.
#   tst_winelocale.sh <ezvit.exe of the build> <Windows build folder> <Qt for Windows>
# Runs in the prefix of the run (WINEPREFIX) beside the run's Firebird server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
standin=$1 build=$2 qt=$3
work=$(mktemp -d /tmp/tamblin-winelocale.XXXXXX)
trap 'rm -rf "$work"' EXIT
login='Бухгалтер' password='pw 1-Пароль'

# The caller's environment of a machine set to the C locale.
export LC_ALL=C LANG=C
. "$root/scripts/wine-env.sh"
wine_prefix "${WINEPREFIX:?no wine prefix of the run}" "$build"

timeout 120 "$wine" "$standin" --install "$(winpath "$work/medoc")" \
  --seed "$(winpath "$root/tests/sandbox/seed.sql")" >/dev/null
echo quit | timeout 120 "$wine" "$work/medoc/ezvit.exe" --control-stdin -user "$login" -pass "$password" \
  || { echo "FAIL: the stand-in did not end within 120 s of its start"; exit 1; }
entry=$(grep '"event":"login"' "$work/medoc/journal.jsonl" || true)
if ! grep -qF "\"user\":\"$login\"" <<<"$entry" || ! grep -qF '"accepted":true' <<<"$entry"; then
  echo "FAIL: with LC_ALL=C in the caller's environment the stand-in's login entry is: ${entry:-none}"
  echo "      expected the user \"$login\", let in"
  exit 1
fi
echo "PASS: the Cyrillic login reached the stand-in intact and was let in (caller's LC_ALL=C)"
