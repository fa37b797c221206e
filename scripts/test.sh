#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a private virtual
# desktop (display, session bus, window manager) that is stopped afterwards.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build

trap stop_display EXIT
start_display desktop
echo "Running the tests on the virtual display $DISPLAY."

cd "$BUILD"
status=0
ctest --output-on-failure --label-exclude e2e -j"$(nproc)" || status=1
ctest --output-on-failure --label-regex e2e || status=1
exit $status
