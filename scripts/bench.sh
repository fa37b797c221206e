#!/usr/bin/env bash
# Builds and runs the benchmarks; prints medians of five repetitions.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target bench_model
"$BUILD/bench/bench_model" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@" 2>&1 | grep -E 'median|Benchmark|---'
