#!/usr/bin/env bash
# Runs every test from a fresh clone on a fresh Debian 12 machine: installs
# what is needed, then runs each stage in scripts/ci in order. Stops at the
# first failing stage.
set -euo pipefail
cd "$(dirname "$0")/.."
export MATRIX_JOBS=${MATRIX_JOBS:-$(nproc)}
for stage in scripts/ci/[0-9]*.sh; do
  echo "=== $(basename "$stage")"
  start=$(date +%s)
  bash "$stage"
  echo "=== $(basename "$stage") done in $(( $(date +%s) - start )) s"
done
