#!/usr/bin/env bash
# Host packages every later stage builds on.
source "$(dirname "$0")/common.sh"
apt-get update
ci_install build-essential cmake pkg-config googletest libgtest-dev libgmock-dev \
  libbenchmark-dev libpng-dev
# show-image (GraphicsMagick, libwebp), play-video (FFmpeg's libraries);
# ffmpeg makes the videos of play-video's tests.
ci_install libgraphicsmagick1-dev libwebp-dev libavformat-dev libavcodec-dev libswscale-dev ffmpeg
# Fonts through FreeType, and the fonts the text tests draw with.
ci_install libfreetype-dev xfonts-base fonts-dejavu-core
# The viewer's browser view (emulator/viewer/http-*.cc).
ci_install libcivetweb-dev
