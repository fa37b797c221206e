#!/usr/bin/env bash
# Renders the card in its forms and main states, in English and Chinese, to
# PNG files (default folder: docs/screenshots/card).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out=${1:-"$ROOT/docs/screenshots/card"}
install_packages
build --target cardshots
trap stop_display EXIT
start_display desktop
mkdir -p "$out"
"$BUILD/tests/tools/cardshots" "$out" 2>&1 | grep -E '\.png$|could not|QML|Error|error' || true
