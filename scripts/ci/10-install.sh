#!/usr/bin/env bash
# Host packages every later stage builds on.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config googletest libgtest-dev libgmock-dev \
  libbenchmark-dev libpng-dev
