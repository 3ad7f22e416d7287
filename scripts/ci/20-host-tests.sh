#!/usr/bin/env bash
# The whole suite on the emulated board, native build.
set -euo pipefail
cmake -S . -B build/host -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/host -j "$MATRIX_JOBS"
ctest --test-dir build/host --output-on-failure -j "$MATRIX_JOBS"
