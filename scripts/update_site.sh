#!/usr/bin/env bash
# Starts the local update site (tests/fixtures/updatesite.mjs) on 127.0.0.1
# with a test installer signed by the test key, for trying an update by hand:
#   ./scripts/update_site.sh [VERSION] [site options, e.g. --port 8123 --size BYTES]
# VERSION defaults to one above the program's; the installer to 4 MiB, so that
# a throttled download shows its progress. Prints the TESSARY_UPDATE_BASE and
# how to build and start a trial program that trusts the test key; runs until
# Ctrl+C.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v node >/dev/null || { echo "node is needed (Debian package nodejs)" >&2; exit 1; }
command -v minisign >/dev/null || { echo "minisign is needed (Debian package minisign)" >&2; exit 1; }

args=()
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  args+=(--version "$1")
  shift
fi
[[ " $* " == *" --size "* ]] || args+=(--size 4194304)

node "$root/tests/fixtures/updatesite.mjs" "${args[@]}" "$@" | {
  read -r line
  read -r published
  base="${line#TESSARY_UPDATE_BASE=}"
  echo "$line"
  echo "The site $published."
  cat <<HINTS

A trial program that trusts the test key, in its own build folder:
  cmake -S "$root" -B "$root/build-trial" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTODO_UPDATE_TRUST_TEST_KEY=ON
  cmake --build "$root/build-trial" -j4 --target todo
Start it against this site, with a home of its own so that your tasks stay out of it:
  HOME="\$(mktemp -d)" TESSARY_UPDATE_BASE=$base "$root/build-trial/todo"
then choose "Check for updates" in the main window's More menu. The installer it starts only
writes "<its own path>.ran" next to itself (version, working folder, arguments).

Faults on request (listed at the top of tests/fixtures/updatesite.mjs), e.g.:
  curl '$base/_control/fault?target=installer&kind=throttle&rate=200000'
  curl '$base/_control/fault?target=installer&kind=drop&after=1000000&count=2'
  curl '$base/_control/installer?kind=tampered'
  curl '$base/_control/reset'
Stop with Ctrl+C.
HINTS
  cat
}
