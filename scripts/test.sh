#!/usr/bin/env bash
# Builds everything and runs every test. Installs missing Debian packages and starts the
# local Firebird server the tests connect to.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
[ -x scripts/start-firebird.sh ] && ./scripts/start-firebird.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
cd build
# One X display for the whole run: tests that need real windows use it, the others run offscreen.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j2 "$@"
