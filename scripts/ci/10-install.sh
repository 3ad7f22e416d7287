#!/usr/bin/env bash
# Host packages every later stage builds on.
source "$(dirname "$0")/common.sh"
apt-get update
ci_install build-essential cmake pkg-config googletest libgtest-dev libgmock-dev \
  libbenchmark-dev libpng-dev
