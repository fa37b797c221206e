#!/usr/bin/env bash
# Renders the card in its forms and main states, and the main window beside
# the card, in English and Chinese, to PNG files (default folder:
# docs/screenshots; the card's pictures in card/, the main window's in main/,
# the update dialog's states, from the page in Chromium with a scripted native
# side, in update/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out=${1:-"$ROOT/docs/screenshots"}
install_packages
build --target cardshots mainshots web_modules
trap stop_display EXIT
start_display desktop
# A compositing manager, so that translucent window margins show the desktop.
xcompmgr >/dev/null 2>&1 &
SPAWNED+=($!)
xsetroot -solid '#5d6b7a' 2>/dev/null || true
mkdir -p "$out/card" "$out/main" "$out/update"
"$BUILD/tests/tools/cardshots" "$out/card" 2>&1 | grep -E '\.png$|could not|QML|Error|error' || true
"$BUILD/tests/tools/mainshots" "$out/main" 2>&1 | grep -E '\.png$|could not|did not|Error|error' || true
node "$ROOT/tests/web/tools/updateshots.mjs" "$out/update"
