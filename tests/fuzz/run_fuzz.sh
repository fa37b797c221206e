#!/bin/sh
# Any document, one card operation, the invariants, a reload: a bounded fuzz
# run of the task model (FUZZ_SECONDS, 60 by default) with the binary of the
# fuzz build given, from its corpus and the seeds; its log is fuzz.log there.
# Exit code 77 (skipped) when that build has no fuzz binary.
build=$1
seeds=$2
fuzzer="$build/tests/fuzz/fuzz_model"
if [ ! -x "$fuzzer" ]; then
  echo "No fuzz binary at $fuzzer (scripts/test.sh builds it)."
  exit 77
fi
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$build/corpus"
echo "Fuzzing the task model for $seconds s."
if "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/" \
    "$build/corpus" "$seeds" >"$build/fuzz.log" 2>&1; then
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' "$build/fuzz.log" || true
else
  echo "The fuzz run found a fault:"
  tail -n 40 "$build/fuzz.log"
  exit 1
fi
