#!/usr/bin/env bash
# Every libFuzzer program under fuzz/, built with clang, ASan and UBSan, runs
# for a bounded time from its committed seeds. A crash, a sanitizer report,
# a slow input or running out of memory fails the stage.
source "$(dirname "$0")/common.sh"
ci_install clang libclang-rt-14-dev
seconds=${MATRIX_FUZZ_SECONDS:-25}
build=build/fuzz
out=$build/run

ci_build "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMATRIX_FUZZ=ON -DMATRIX_SANITIZE=ON -DMATRIX_BUILD_TESTS=OFF -DMATRIX_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=()
for src in fuzz/*-fuzz.cc; do
  [ -e "$src" ] && targets+=("$(basename "$src" .cc)")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets under fuzz/"; exit 1; }
rm -rf "$out"
mkdir -p "$out"

# All at once, for the same wall time whatever the core count. New inputs go
# to a scratch corpus so that the committed seeds stay as they are. The
# library's own messages are muted; libFuzzer's and the sanitizers' are not.
declare -A pid
for t in "${targets[@]}"; do
  mkdir -p "$out/$t.corpus"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/$t-" \
    "$out/$t.corpus" "fuzz/corpus/$t" > "$out/$t.log" 2>&1 &
  pid[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pid[$t]}"; then
    echo "ok   $t: $(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log") inputs in $seconds s"
    continue
  fi
  failed=1
  echo "FAIL $t"
  tail -40 "$out/$t.log"
  # Replay the saved input with the library's messages visible.
  for artifact in "$out/$t"-*; do
    [ -f "$artifact" ] || continue
    echo "--- replay of $artifact"
    "$build/fuzz/$t" "$artifact" 2>&1 | tail -40 || true
  done
done
exit "$failed"
