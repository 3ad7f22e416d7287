#!/usr/bin/env bash
# Usage: make-initramfs.sh ARCH PROGRAM OUT
# An initramfs whose only file is PROGRAM, stripped, as /init.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/boards.sh"
board_for "$1"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
install -m 0755 -s --strip-program="$board_cross-strip" "$2" "$stage/init"
(cd "$stage" && echo init | cpio -o -H newc -R 0:0 --quiet) > "$3"
