#!/usr/bin/env bash
# The self-contained installer around a small stand-in package, signed by the
# signing script with the test key, run as an ordinary user the way the program
# starts it (its folder as working folder, no arguments), with pkexec, apt-get
# and the program played by recorders on PATH:
#   - the signature's trusted comment is "version=<v> file=<name>";
#   - the rights prompt granted: apt-get installs the package it holds, and the
#     program is started again for the user, not as root, outside the unpacked folder;
#   - the prompt cancelled: nothing is installed, the exit status is not 0, and
#     the program (the version that stays) is started again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
chmod 0755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
version=9.8.7.6

# A stand-in package: only its name and version matter to the installer.
mkdir -p "$work/pkg/DEBIAN"
printf 'Package: plintock-todo\nVersion: %s\nArchitecture: all\nMaintainer: Test <t@example.invalid>\nDescription: stand-in\n' \
  "$version" >"$work/pkg/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/pkg" "$work/plintock-todo_${version}_all.deb" >/dev/null
run=$("$src/packaging/installer/make_installer.sh" "$work/plintock-todo_${version}_all.deb" "$version" "$work/out")
[ "$(basename "$run")" = "Todo_Setup_$version.run" ] || fail "installer named $(basename "$run")"

TODO_SIGNING_KEY=$src/tests/fixtures/update-test-key/test.key "$src/scripts/sign_installer.sh" "$run" "$version"
minisign -V -p "$src/tests/fixtures/update-test-key/test.pub" -m "$run" -x "$run.minisig" >"$work/verify.log" \
  || fail "the signature does not verify"
grep -qx "Trusted comment: version=$version file=Todo_Setup_$version.run" "$work/verify.log" \
  || fail "trusted comment: $(grep Trusted "$work/verify.log")"

# Recorders for pkexec (granted or cancelled as PKEXEC_ANSWER says), apt-get and the program.
bin=$work/bin
mkdir -p "$bin"
cat >"$bin/pkexec" <<'REC'
#!/bin/sh
[ "$PKEXEC_ANSWER" = grant ] || exit 126
exec "$@"
REC
cat >"$bin/apt-get" <<'REC'
#!/bin/sh
for a in "$@"; do case $a in *.deb) echo "$(dpkg-deb -f "$a" Package) $(dpkg-deb -f "$a" Version)" >>"$RECORD/installed";; esac; done
REC
cat >"$bin/plintock-todo" <<'REC'
#!/bin/sh
echo "uid=$(id -u) cwd=$(pwd) args=$#" >>"$RECORD/started"
REC
chmod 0755 "$bin"/*

as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
attempt() {
  local answer=$1
  local record=$work/record-$answer
  mkdir -m 0777 "$record"
  local status=0
  (cd "$(dirname "$run")" && as_user env -i PATH="$bin:/usr/bin:/bin" HOME="$record" TMPDIR="$record" \
    RECORD="$record" PKEXEC_ANSWER="$answer" "$run") >"$record/out.log" 2>&1 || status=$?
  for _ in $(seq 1 100); do [ -s "$record/started" ] && break; sleep 0.1; done
  echo "$status"
}

status=$(attempt grant)
[ "$status" -eq 0 ] || { cat "$work/record-grant/out.log" >&2; fail "granted: exit status $status"; }
[ "$(cat "$work/record-grant/installed")" = "plintock-todo $version" ] || fail "granted: not installed"
grep -qx "uid=$(id -u nobody 2>/dev/null || id -u) cwd=/ args=0" "$work/record-grant/started" \
  || fail "granted: started as $(cat "$work/record-grant/started" 2>/dev/null)"

status=$(attempt cancel)
[ "$status" -ne 0 ] || fail "cancelled: exit status 0"
[ ! -e "$work/record-cancel/installed" ] || fail "cancelled: something was installed"
[ -s "$work/record-cancel/started" ] || fail "cancelled: the program was not started again"
echo "PASS: the installer installs when granted, changes nothing when cancelled"
