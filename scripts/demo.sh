#!/usr/bin/env bash
# Builds the library, the demonstration programs and the viewer, then runs
# square_roam on the emulated board with its panel live in this terminal.
# Ctrl-C ends it. On Debian 12 as root it first installs what the build
# needs. Extra arguments go to square_roam (for example --led-rows=32).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "=== installing build tools (apt-get)"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    build-essential cmake libpng-dev coreutils >/dev/null
fi

build=build/demo
echo "=== building in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMATRIX_BACKEND=emulated \
  -DMATRIX_BUILD_TESTS=OFF -DMATRIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target square_roam square_hold square_hold_retry viewer >/dev/null

# The demo publishes its panel under this name; the viewer shows it. The
# refresh-rate display (standard output) goes to the viewer's status line,
# unbuffered so that it stays current; messages go to a log.
export MATRIX_EMULATOR_FRAME=/rgbmatrix-panel
log="$build/square_roam.log"
echo "=== square_roam on the emulated board; Ctrl-C ends it"
status=0
stdbuf -o0 "$build/demos/square_roam" "$@" 2>"$log" |
  "$build/emulator/viewer/viewer" --frame="$MATRIX_EMULATOR_FRAME" || status=$?
rm -f "/dev/shm${MATRIX_EMULATOR_FRAME}"
if [ -s "$log" ]; then
  echo "=== messages of square_roam ($log):"
  cat "$log"
fi
exit "$status"
