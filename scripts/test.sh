#!/usr/bin/env bash
# Builds everything and runs every test. Installs missing Debian packages first.
#
# The run has a Firebird server and a lock folder of its own (scripts/with-private-firebird.sh):
# the tests, the M.E.Doc stand-in and isql-fb share that lock folder with that server, so nothing
# another program left in /tmp/firebird can hang the run, and the run leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
cd build
# One X display for the whole run: tests that need real windows use it, the others run offscreen.
exec ../scripts/with-private-firebird.sh \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j2 "$@"
