#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Arguments go to the
# program (for example --silent).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build --target todo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  trap stop_display EXIT
  start_display desktop
  echo "No display found: starting the program on the virtual display $DISPLAY (Xvfb)."
fi
"$BUILD/todo" "$@"
