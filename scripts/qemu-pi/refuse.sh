#!/usr/bin/env bash
# Usage: refuse.sh ARCH LOG
# Runs pi-refusal of ARCH under qemu-user on this machine, which is no
# Raspberry Pi, as an unprivileged user: /dev/mem stays out of reach whatever
# the library does, and the check still tells a refusal from the board check
# (its message) apart from a failed open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/boards.sh"
board_for "$1"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"
install -m 0755 "$here/../../build/qemu-pi-$1/pi-check/pi-refusal" "$stage/"
status=0
timeout -k 5 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$board_qemu_user" -L "/usr/$board_cross" "$stage/pi-refusal" > "$2" 2>&1 < /dev/null || status=$?
"$here/result-line.sh" "$2"
[ "$status" -eq 0 ] || { echo "$1: pi-refusal ended with status $status" >&2; exit 1; }
