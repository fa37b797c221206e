#!/usr/bin/env bash
# Builds and runs the benchmarks: the task model's operations (medians of five
# repetitions), then start to the card's first frame against a bare Qt Quick
# view (medians of nine fresh processes each, on a private virtual desktop),
# once with empty graphics shader caches (a first start) and once with the
# caches the earlier starts left (every later start).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target bench_model firstframe
"$BUILD/bench/bench_model" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E 'median|Benchmark|---'

trap stop_display EXIT
start_display desktop
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
export MESA_SHADER_CACHE_DIR="$BUILD/bench-shader-cache"   # the driver's compiled shaders
export XDG_CACHE_HOME="$BUILD/bench-cache"                 # Qt's shader programs
for cache in cold warm; do
  for mode in bare card-only card; do
    ms=$(for i in $(seq 1 9); do
      [ "$cache" = cold ] && rm -rf "$MESA_SHADER_CACHE_DIR" "$XDG_CACHE_HOME"
      "$BUILD/bench/firstframe" "$mode" 2>/dev/null | tail -n 1
    done | median)
    echo "first frame ($mode, $cache shader cache): $ms ms"
  done
done
