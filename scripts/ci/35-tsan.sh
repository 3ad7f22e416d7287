#!/usr/bin/env bash
# The whole suite under ThreadSanitizer, built with clang, which also checks
# the lock annotations at compile time (-Wthread-safety, as errors).
source "$(dirname "$0")/common.sh"
ci_install clang libclang-rt-14-dev
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
# -O1 and line tables only, as for the other sanitizers.
ci_build build/tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMATRIX_TSAN=ON -DMATRIX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-Wthread-safety -Werror=thread-safety" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
ci_ctest build/tsan
