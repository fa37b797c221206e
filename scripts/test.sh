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
start_keyring
# Window tests fail, not skip, should the window manager be missing.
export TODO_EXPECT_WM=1
echo "Running the tests on the virtual display $DISPLAY."

cd "$BUILD"
status=0
# Every test is a CTest test: the Qt Test programs, the page under Node and in
# Chromium, and a bounded fuzz run of the task model (FUZZ_SECONDS, 60 by
# default). Tests of real windows share one window manager, and the page's
# tests start browsers: those run one at a time.
ctest --output-on-failure --label-exclude 'e2e|window|web' -j"$(nproc)" || status=1
ctest --output-on-failure --label-regex 'e2e|window|web' || status=1
exit $status
