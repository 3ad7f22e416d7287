#!/usr/bin/env bash
# The whole suite on the emulated board, native build.
source "$(dirname "$0")/common.sh"
ci_build build/host
ci_ctest build/host
