#!/usr/bin/env bash
# Usage: build-check.sh ARCH
# Cross-builds pi-check and pi-refusal with the pi backend into build/qemu-pi-ARCH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/boards.sh"
board_for "$1"
cd "$here/../.."
cmake -S . -B "build/qemu-pi-$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$board_toolchain.cmake" \
  -DMATRIX_BACKEND=pi -DMATRIX_BUILD_TESTS=OFF -DMATRIX_BUILD_BENCH=OFF -DMATRIX_BUILD_PI_CHECK=ON \
  -DMATRIX_GRAPHICS=OFF >/dev/null
cmake --build "build/qemu-pi-$1" --target pi-check pi-refusal -j "${MATRIX_JOBS:-$(nproc)}"
