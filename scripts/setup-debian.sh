#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tamblin need.
# Idempotent: packages already present are left alone; nothing comes from outside Debian.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-qpa-plugins
  libgl-dev libx11-dev libxdamage-dev libgcrypt20-dev
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev
  libreoffice-calc-nogui libreoffice-dev libreoffice-dev-common
  xvfb xauth x11-utils procps fonts-dejavu-core openbox
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 wine64-tools nsis zip locales ccache
  nmap nftables qt6-translations-l10n
  # The 32-bit smoke run (test-windows32.sh): qemu-user for i386 code, mmdebstrap for its own
  # Debian root with the 32-bit wine.
  qemu-user-static mmdebstrap
  # Spreadsheet packages read directly: minizip here, and its source built for mingw.
  libminizip-dev libz-mingw-w64-dev dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Root (a fresh machine or a CI container) has no sudo; everyone else goes through it.
# The environment is passed with env, not sudo -E, so the prefix is never an empty word.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -ne 0 ] && as_root=(sudo "${as_root[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The 1C scripts run under wine with the Ukrainian locale: wine takes the ANSI code page (1251)
# from it, and it exists only once generated.
if ! locale -a 2>/dev/null | grep -qix 'uk_UA.utf8'; then
  "${as_root[@]}" localedef -i uk_UA -f UTF-8 uk_UA.UTF-8
fi
