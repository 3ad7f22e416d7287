#!/usr/bin/env bash
# The demonstration: square_roam on the emulated board with its panel live
# in this terminal (see scripts/show.sh). Extra arguments go to square_roam,
# for example --led-rows=32.
exec bash "$(dirname "$0")/show.sh" square_roam "$@"
