#!/usr/bin/env bash
# The library as its users get it: installed by cmake --install into a
# staging tree, and the consumer example (examples/consumer) built against
# that tree with CMake and with pkg-config, then run on the emulated board.
source "$(dirname "$0")/common.sh"
ci_install python3
build=build/packages
stage=$PWD/$build/stage
consumer=$PWD/$build/consumer

# check_consumer PROGRAM: the program shows its green square on the
# emulated panel, as the viewer's snapshot of the shared frame proves.
check_consumer() {
  local program=$1 viewer=$2 frame=/rgbmatrix-consumer-$$ shot=$consumer/shot.png
  MATRIX_EMULATOR_FRAME=$frame "$program" --led-rows=16 --led-cols=32 \
    --led-no-drop-privs --hold-ms=4000 &
  local pid=$! pixels="" attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.3
    "$viewer" --frame="$frame" --snapshot="$shot" --wait-ms=3000 2>/dev/null || continue
    pixels=$(python3 scripts/ci/png-pixels.py "$shot" 3,3 7,7 8,8 20,3 | tr '\n' ' ')
    [ "$pixels" = "0 255 0 0 255 0 0 0 0 0 0 0 " ] && break
  done
  wait "$pid"
  rm -f "/dev/shm$frame"
  [ "$pixels" = "0 255 0 0 255 0 0 0 0 0 0 0 " ] ||
    { echo "$program: the panel shows '$pixels', not the green square"; return 1; }
  echo "ok   $program on the emulated board"
}

echo "--- cmake --install into $stage"
rm -rf "$stage" "$consumer"
ci_build "$build/tree" -DCMAKE_INSTALL_PREFIX="$stage/usr" \
  -DMATRIX_BUILD_TESTS=OFF -DMATRIX_BUILD_BENCH=OFF
cmake --install "$build/tree" > /dev/null
for program in "$stage"/usr/bin/*; do
  "$program" --version | grep -qx "$(basename "$program") (rgbmatrix) [0-9.]*" ||
    { echo "$program --version does not say its name and version"; exit 1; }
done
libdir=$(dirname "$(find "$stage" -name librgbmatrix.so | head -1)")
export LD_LIBRARY_PATH=$libdir

echo "--- consumer with find_package"
cmake -S examples/consumer -B "$consumer/cmake" -DCMAKE_PREFIX_PATH="$stage/usr"
cmake --build "$consumer/cmake"
check_consumer "$consumer/cmake/consumer" "$stage/usr/bin/viewer"

echo "--- consumer with pkg-config"
mkdir -p "$consumer/make"
cp examples/consumer/Makefile examples/consumer/consumer.cc "$consumer/make"
PKG_CONFIG_PATH=$libdir/pkgconfig make -C "$consumer/make"
check_consumer "$consumer/make/consumer" "$stage/usr/bin/viewer"
unset LD_LIBRARY_PATH
