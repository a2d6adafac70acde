#!/usr/bin/env bash
# A fresh wine prefix with the 1C stand-in registered in it (tests and the demo).
# usage: register-standin.sh <prefix folder> <onec-standin.dll>
set -euo pipefail
prefix=$1
dll=$2
rm -rf "$prefix"
mkdir -p "$prefix"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
export WINEPREFIX=$prefix WINEDEBUG=-all LANG=uk_UA.UTF-8
if ! timeout 240 "$wine" regsvr32 /s "Z:${dll//\//\\}"; then
  echo "register-standin: registering $dll in $prefix failed or took longer than 240 s" >&2
  exit 1
fi
