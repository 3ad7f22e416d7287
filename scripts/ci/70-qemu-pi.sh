#!/usr/bin/env bash
# The pi backend on emulated Raspberry Pis: a Pi 3 (arm64) and a Pi 2 (armhf)
# under QEMU, with Debian's kernels, running pi-check as /init.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends \
  qemu-system-arm qemu-user device-tree-compiler cpio \
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf > /dev/null
bash scripts/qemu-pi/run.sh
