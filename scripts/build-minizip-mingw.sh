#!/usr/bin/env bash
# Builds zlib's minizip (the zip reader of the spreadsheet import) for Windows from Debian 12's
# own minizip source package, with Debian's mingw-w64 compiler against Debian's mingw zlib
# (libz-mingw-w64-dev). Installs include/minizip/*.h and lib/libminizip.a under PREFIX and
# prints how long it took. scripts/build-windows.sh runs it when PREFIX holds no library yet.
#   usage: build-minizip-mingw.sh i686|x86_64 PREFIX
# Needs root for apt-get (run as root or through sudo).
set -euo pipefail
arch=${1:?usage: $0 i686|x86_64 PREFIX}
prefix=${2:?usage: $0 i686|x86_64 PREFIX}
case $arch in i686|x86_64) ;; *) echo "arch must be i686 or x86_64" >&2; exit 2 ;; esac
SUDO=(); [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
started=$(date +%s)

# Source packages come from the same Debian archive as the binary ones.
if [ -z "$(apt-cache showsrc minizip 2>/dev/null)" ]; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ] && ! grep -q '^Types:.*deb-src' "$src"; then
    "${SUDO[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$src"
  fi
  "${SUDO[@]}" apt-get update -qq
fi
for p in dpkg-dev libz-mingw-w64-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only minizip >/dev/null 2>&1
dpkg-source -x --skip-patches ./minizip_*.dsc source >/dev/null
cd source
cc=$arch-w64-mingw32-gcc-posix
sysroot=/usr/$arch-w64-mingw32
# Only the reading side; the file access goes through the caller's own functions (ioapi).
for f in unzip ioapi; do
  "$cc" -O2 -DNOCRYPT -DNOUNCRYPT -I"$sysroot/include" -c "$f.c" -o "$f.o"
done
mkdir -p "$prefix/include/minizip" "$prefix/lib"
"$arch-w64-mingw32-ar" rcs "$prefix/lib/libminizip.a" unzip.o ioapi.o
cp unzip.h ioapi.h "$prefix/include/minizip/"
echo "minizip for $arch in $prefix ($(( $(date +%s) - started )) s)"
