#!/usr/bin/env bash
# Every benchmark program, in a short mode, on the native build of the host
# stage; then each hot path's time over its floor's, from the medians of a
# few repetitions. A pair is a benchmark BM_X and its floor BM_XFloor
# (arguments after a '/' must match).
source "$(dirname "$0")/common.sh"
min_time=${MATRIX_BENCH_MIN_TIME:-0.05}
out=build/bench-results

ci_build build/host
rm -rf "$out"
mkdir -p "$out"
shopt -s nullglob
programs=(build/host/bench/*-bench)
[ ${#programs[@]} -gt 0 ] || { echo "no benchmark programs"; exit 0; }
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "--- $name"
  "$program" --benchmark_min_time="$min_time" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.csv" --benchmark_out_format=csv
done

echo "--- ratios (time / floor time), $(date -u +%F), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
cat "$out"/*.csv | awk -F, '
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    time[name] = $4; order[++n] = name
  }
  END {
    for (i = 1; i <= n; i++) {
      floor = order[i]
      base = floor
      if (sub(/Floor/, "", base) != 1 || !(base in time) || time[floor] <= 0) continue
      printf "%-48s %8.2fx  (%.1f vs %.1f)\n", base, time[base] / time[floor], time[base], time[floor]
    }
  }'
