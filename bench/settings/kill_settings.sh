#!/bin/sh
# Kills a settings writer 1,000 times at random moments and checks the files after each kill.
#   bench/settings/kill_settings.sh [BUILD_DIR] [KILLS]
set -eu
build=${1:-build}
kills=${2:-1000}
cmake --build "$build" --target settings_kill_writer bench_settings_kill tamblin
exec "$build/bench/settings/bench_settings_kill" "$build/bench/settings/settings_kill_writer" \
    --kills "$kills" --program "$build/app/tamblin" --start-every 100
