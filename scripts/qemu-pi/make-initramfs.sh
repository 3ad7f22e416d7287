#!/usr/bin/env bash
# Usage: make-initramfs.sh ARCH PROGRAM OUT
# An initramfs with PROGRAM, stripped, as /init, and the shared libraries it
# needs from the cross toolchain's target libraries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/boards.sh"
board_for "$1"
target_libs=/usr/$board_cross/lib
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/lib"

add_needed() {
  local lib
  for lib in $("$board_cross-readelf" -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    [ -e "$stage/lib/$lib" ] && continue
    cp -L "$target_libs/$lib" "$stage/lib/$lib"
    add_needed "$stage/lib/$lib"
  done
}

install -m 0755 -s --strip-program="$board_cross-strip" "$2" "$stage/init"
loader=$("$board_cross-readelf" -l "$2" | sed -n 's/.*program interpreter: \(.*\)]/\1/p')
cp -L "$target_libs/$(basename "$loader")" "$stage$loader"
add_needed "$stage/init"
(cd "$stage" && find . -mindepth 1 | cpio -o -H newc -R 0:0 --quiet) > "$3"
