#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a private virtual
# desktop (display, session bus, window manager) that is stopped afterwards.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build
build_fuzz

trap stop_display EXIT
start_display desktop
echo "Running the tests on the virtual display $DISPLAY."

cd "$BUILD"
status=0
# Tests of real windows share one window manager: they run one at a time.
ctest --output-on-failure --label-exclude 'e2e|window' -j"$(nproc)" || status=1
ctest --output-on-failure --label-regex 'e2e|window' || status=1

# The main page: its pure modules under Node's test runner, then the page in
# Debian's Chromium. Dependencies come from the lock file, installed again only
# when it changed; no browser is ever downloaded.
page_tests() {
  local dir="$ROOT/tests/web" stamp rc=0
  stamp=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -d "$dir/node_modules" ] || [ "$(cat "$dir/node_modules/.lock-sha256" 2>/dev/null)" != "$stamp" ]; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund) || return 1
    echo "$stamp" >"$dir/node_modules/.lock-sha256"
  fi
  node --test "$dir"/unit/*.test.mjs || rc=1
  node --test "$dir"/browser/*.test.mjs || rc=1
  return $rc
}
echo "Running the page tests."
page_tests || status=1

# Any document, one card operation, the invariants, a reload: a bounded fuzz run.
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
corpus="$FUZZ_BUILD/corpus"
mkdir -p "$corpus"
echo "Fuzzing the task model for ${FUZZ_SECONDS} s."
if "$FUZZ_BUILD/tests/fuzz/fuzz_model" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BUILD/" "$corpus" "$ROOT/tests/fuzz/seeds" >"$FUZZ_BUILD/fuzz.log" 2>&1; then
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' "$FUZZ_BUILD/fuzz.log" || true
else
  echo "The fuzz run found a fault:"; tail -n 40 "$FUZZ_BUILD/fuzz.log"; status=1
fi
exit $status
