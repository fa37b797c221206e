#!/usr/bin/env bash
# The self-contained installer around a small stand-in package, signed by the
# signing script with the test key, run as an ordinary user the way the program
# starts it (its folder as working folder, no arguments), with pkexec, apt-get
# and the program played by recorders on PATH:
#   - the signature's trusted comment is "version=<v> file=<name>";
#   - the rights prompt granted: apt-get installs the package it holds, and the
#     program is started again for the user, not as root, outside the unpacked folder;
#   - the prompt refused, dismissed, or impossible (no polkit agent and no
#     terminal, or the terminal prompt that cannot grant), or apt-get failing:
#     nothing is installed, the exit status is not 0, the program (the version
#     that stays) is started again, and a desktop notification in the user's
#     language says why; without a notifier the installer goes on quietly.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
chmod 0755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
version=9.8.7.6

# A stand-in package: only its name, version and launcher entry matter to the installer.
mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share/applications"
: >"$work/pkg/usr/share/applications/com.plintock.Todo.desktop"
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

# Recorders for pkexec (answering as PKEXEC_ANSWER says, in the real pkexec's
# words), apt-get (failing with APT_STATUS), the program and notify-send.
bin=$work/bin notifier=$work/notifier
mkdir -p "$bin" "$notifier"
cat >"$bin/pkexec" <<'REC'
#!/bin/sh
refused="Error executing command as another user: Not authorized"
case $PKEXEC_ANSWER in
  grant) exec "$@" ;;
  dismiss) echo "Error executing command as another user: Request dismissed" >&2; exit 126 ;;
  refuse) printf '%s\n\n%s\n' "$refused" "This incident has been reported." >&2; exit 127 ;;
  no-agent)
    echo "Error creating textual authentication agent: Error opening current controlling terminal for the process (\`/dev/tty'): No such device or address" >&2
    exit 127 ;;
  no-session)
    echo "polkit-agent-helper-1: error response to PolicyKit daemon: GDBus.Error:org.freedesktop.PolicyKit1.Error.Failed: No session for cookie" >&2
    printf '%s\n' "==== AUTHENTICATION FAILED ====" "$refused" >&2
    exit 127 ;;
esac
exit 2
REC
cat >"$bin/apt-get" <<'REC'
#!/bin/sh
[ "$APT_STATUS" -eq 0 ] || exit "$APT_STATUS"
for a in "$@"; do case $a in *.deb) echo "$(dpkg-deb -f "$a" Package) $(dpkg-deb -f "$a" Version)" >>"$RECORD/installed";; esac; done
REC
cat >"$bin/plintock-todo" <<'REC'
#!/bin/sh
echo "uid=$(id -u) cwd=$(pwd) args=$#" >>"$RECORD/started"
REC
# Like the real one, it refuses text beyond ASCII in a locale that is not UTF-8.
cat >"$notifier/notify-send" <<'REC'
#!/bin/sh
case ${LC_ALL:-${LC_CTYPE:-${LANG:-}}} in
  *.UTF-8 | *.utf8) ;;
  *) printf '%s' "$*" | LC_ALL=C grep -q '[^ -~]' && { echo "Invalid byte sequence in conversion input" >&2; exit 1; } ;;
esac
printf '%s\n' "$@" >>"$RECORD/notified"
REC
chmod 0755 "$bin"/* "$notifier"/*

as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
# attempt NAME PKEXEC_ANSWER APT_STATUS PATH_FRONT LANGUAGE_SETTINGS... (prints the exit status)
attempt() {
  local name=$1 answer=$2 apt=$3 front=$4
  shift 4
  local record=$work/record-$name
  mkdir -m 0777 "$record"
  local status=0
  (cd "$(dirname "$run")" && as_user env -i PATH="$front:/usr/bin:/bin" HOME="$record" TMPDIR="$record" \
    RECORD="$record" PKEXEC_ANSWER="$answer" APT_STATUS="$apt" "$@" "$run") >"$record/out.log" 2>&1 || status=$?
  for _ in $(seq 1 100); do [ -s "$record/started" ] && break; sleep 0.1; done
  echo "$status"
}
user=$(id -u)
[ "$user" -ne 0 ] || user=$(id -u nobody)
again="sudo \"$(dirname "$run")/$(basename "$run")\""

status=$(attempt granted grant 0 "$notifier:$bin" LANG=en_US.UTF-8)
[ "$status" -eq 0 ] || { cat "$work/record-granted/out.log" >&2; fail "granted: exit status $status"; }
[ "$(cat "$work/record-granted/installed")" = "plintock-todo $version" ] || fail "granted: not installed"
grep -qx "uid=$user cwd=/ args=0" "$work/record-granted/started" \
  || fail "granted: started as $(cat "$work/record-granted/started" 2>/dev/null)"
[ ! -e "$work/record-granted/notified" ] || fail "granted: a notification was shown"

# name | pkexec's answer | apt-get's status | language settings | notification: app name, summary,
# a part of the body
while IFS='|' read -r name answer apt languages app summary body; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086 # the language settings are words of their own
  status=$(attempt "$name" "$answer" "$apt" "$notifier:$bin" $languages)
  record=$work/record-$name
  [ "$status" -ne 0 ] || fail "$name: exit status 0"
  [ ! -e "$record/installed" ] || fail "$name: something was installed"
  [ -s "$record/started" ] || fail "$name: the program was not started again"
  [ -s "$record/notified" ] || { cat "$record/out.log" >&2; fail "$name: no notification"; }
  { read -r app_arg; read -r icon_arg; read -r summary_arg; read -r body_arg; } <"$record/notified"
  [ "$app_arg" = "--app-name=$app" ] || fail "$name: notified as $app_arg"
  [ "$icon_arg" = "--icon=com.plintock.Todo" ] || fail "$name: icon $icon_arg"
  [ "$summary_arg" = "$summary" ] || fail "$name: summary \"$summary_arg\""
  body=${body//@AGAIN@/$again}
  case $body_arg in *"$version"*"$body"*) ;; *) fail "$name: body \"$body_arg\"";; esac
done <<CASES
no-agent|no-agent|0|LANG=en_US.UTF-8|Plintock Todo|The update was not installed|could not be asked for here. To install it, run in a terminal: @AGAIN@
no-agent-zh|no-agent|0|LANG=zh_CN.UTF-8|Tessary待办|更新未安装|无法请求权限。请在终端中运行：@AGAIN@
terminal-prompt|no-session|0|LANG=en_GB.UTF-8|Plintock Todo|The update was not installed|To install it, run in a terminal: @AGAIN@
no-agent-c|no-agent|0|LANG=C|Tessary待办|更新未安装|无法请求权限。请在终端中运行：@AGAIN@
refused|refuse|0|TESSARY_LANG=en LANG=zh_CN.UTF-8|Plintock Todo|The update was not installed|were refused. The installed version is unchanged.
dismissed-zh|dismiss|0|TESSARY_LANG=zh LANG=en_US.UTF-8|Tessary待办|更新未安装|版所需的管理员权限，已安装的版本保持不变。
apt-failed|grant|100|LANG=C.UTF-8|Tessary待办|更新未安装|版未能安装（apt-get 状态 100）
CASES

# No notifier on the desktop: the same refusal, quietly.
status=$(attempt quiet refuse 0 "$bin" LANG=en_US.UTF-8)
[ "$status" -ne 0 ] || fail "quiet: exit status 0"
[ -s "$work/record-quiet/started" ] || fail "quiet: the program was not started again"
grep -q "the package was not installed (status 127)" "$work/record-quiet/out.log" || fail "quiet: no reason given"
echo "PASS: the installer installs when granted; otherwise it changes nothing and says why"
