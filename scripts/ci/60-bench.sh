#!/usr/bin/env bash
# Every benchmark program, in a short mode, on the native build of the host
# stage; then each hot path's time over its floor's, from the medians of a
# few repetitions. A benchmark BM_X pairs with BM_XFloor (arguments after a
# '/' must match); pairs named otherwise are listed below.
source "$(dirname "$0")/common.sh"
min_time=${MATRIX_BENCH_MIN_TIME:-0.05}
out=build/bench-results

ci_build build/host
rm -rf "$out"
mkdir -p "$out"
cat > "$out/pairs" <<'PAIRS'
BM_BoardWrite/observer:0 BM_VolatileStore
BM_BoardWrite/observer:1 BM_VolatileStore
PAIRS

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

echo "--- ratios (time / floor time), $(date -u +%F), $(nproc) cores," \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
awk -F, '
  BEGIN { ns["ns"] = 1; ns["us"] = 1e3; ns["ms"] = 1e6; ns["s"] = 1e9 }
  FILENAME ~ /pairs$/ { split($0, p, " "); pair_floor[p[1]] = p[2]; listed[++l] = p[1]; next }
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    time[name] = $4 * ns[$5]; order[++n] = name
  }
  function show(base, floor) {
    if (!(base in time) || !(floor in time) || time[floor] <= 0) {
      printf "%-28s %-28s    n/a\n", base, floor; return
    }
    printf "%-28s %-28s %6.2fx  (%.1f vs %.1f ns)\n", base, floor,
           time[base] / time[floor], time[base], time[floor]
  }
  END {
    for (i = 1; i <= n; i++) {
      base = order[i]
      if (sub(/Floor/, "", base) == 1 && base in time) show(base, order[i])
    }
    for (i = 1; i <= l; i++) show(listed[i], pair_floor[listed[i]])
  }' "$out/pairs" "$out"/*.csv
