#!/usr/bin/env bash
# Starts the local account service (tests/fixtures/accountservice.mjs) on
# 127.0.0.1 for trying sign-in by hand, prints the TESSARY_AUTH_BASE to start
# the program with, and runs until Ctrl+C. Arguments go to the service (for
# example --port 8123).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v node >/dev/null || { echo "node is needed (Debian package nodejs)" >&2; exit 1; }

node "$root/tests/fixtures/accountservice.mjs" "$@" | {
  read -r line
  base="${line#TESSARY_AUTH_BASE=}"
  echo "$line"
  echo "Start the program against it:  TESSARY_AUTH_BASE=$base $root/build/todo"
  echo "Faults on request, e.g.:        curl '$base/_control/fault?path=/wechat/checklogin&kind=kicked'"
  echo "Stop with Ctrl+C."
  cat
}
