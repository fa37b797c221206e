#!/usr/bin/env bash
# Builds and runs the benchmarks: the task model's operations (medians of five
# repetitions), then start to the card's first frame against a bare Qt Quick
# view (medians of 15 rounds of one fresh process per mode, on a private
# virtual desktop), once with empty graphics shader caches (a first start) and
# once with the caches the earlier starts left (every later start).
#
# "./scripts/bench.sh soak [kill|malformed] [options]" runs instead the soak of
# the real program on a private virtual desktop: SIGKILL during rapid card
# edits, and starts on damaged data.json files (options: bench/soak.py --help).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "${1:-}" = soak ]; then
  shift
  PACKAGES+=(python3)
  install_packages
  build --target todo
  trap stop_display EXIT
  start_display desktop
  /usr/bin/python3 -u "$ROOT/bench/soak.py" --program "$BUILD/todo" "$@"
  exit
fi

install_packages
build --target bench_model firstframe
"$BUILD/bench/bench_model" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E 'median|Benchmark|---'

trap stop_display EXIT
start_display desktop
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
export MESA_SHADER_CACHE_DIR="$BUILD/bench-shader-cache"   # the driver's compiled shaders
export XDG_CACHE_HOME="$BUILD/bench-cache"                 # Qt's shader programs
modes=(bare card-only card)
for cache in cold warm; do
  # Rounds of one start of each mode, so that all modes meet the same load.
  declare -A runs=()
  [ "$cache" = warm ] && for mode in "${modes[@]}"; do "$BUILD/bench/firstframe" "$mode" >/dev/null 2>&1; done
  for i in $(seq 1 15); do
    for mode in "${modes[@]}"; do
      [ "$cache" = cold ] && rm -rf "$MESA_SHADER_CACHE_DIR" "$XDG_CACHE_HOME"
      runs[$mode]+="$("$BUILD/bench/firstframe" "$mode" 2>/dev/null | tail -n 1) "
    done
  done
  bare=$(echo ${runs[bare]} | tr ' ' '\n' | median)
  for mode in "${modes[@]}"; do
    ms=$(echo ${runs[$mode]} | tr ' ' '\n' | median)
    echo "first frame ($mode, $cache shader cache): $ms ms ($(awk -v a="$ms" -v b="$bare" 'BEGIN { printf "%.2f", a / b }') x bare)"
  done
  unset runs
done
