#!/usr/bin/env bash
# The pi backend on emulated Raspberry Pis: a Pi 3 (arm64) and a Pi 2 (armhf)
# under QEMU with Debian's kernels, pi-check running as /init; and the same
# backend refusing to touch this machine, which is no Pi, under qemu-user.
source "$(dirname "$0")/common.sh"
ci_install qemu-system-arm qemu-user-static device-tree-compiler cpio \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf > /dev/null
bash scripts/qemu-pi/run.sh
