#!/bin/sh
# Runs inside the self-contained installer (its working folder is the unpacked
# archive): installs the package it holds with administrator rights asked for
# through polkit, then starts the program again for the user who ran it.
# Cancelling the rights prompt leaves the installed version as it was; the exit
# status is then not 0, and the user is told by a desktop notification.
set -u

command=@TODO_COMMAND@
version=@VERSION@
package=$(pwd)/@PACKAGE_FILE@

# The program quits after starting this; wait (at most 10 s) until it has gone,
# so the new start is not taken for a second instance.
wait_for_quit() {
  i=0
  while [ $i -lt 100 ] && pgrep -x -u "$(id -u)" "$command" >/dev/null 2>&1; do
    sleep 0.1
    i=$((i + 1))
  done
}

# The program's own rule: its language switch, else English for an English
# locale and Chinese for any other.
english() {
  case ${TESSARY_LANG:-} in
    en*) return 0 ;;
    zh*) return 1 ;;
  esac
  case ${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} in
    en*) return 0 ;;
  esac
  return 1
}

# Shows why nothing was installed: the program has quit to make way and this
# installer has no window of its own. Quiet where nothing can show it.
tell() { # tell ENGLISH CHINESE
  command -v notify-send >/dev/null 2>&1 || return 0
  if english; then
    set -- "Plintock Todo" "The update was not installed" "$1"
  else
    set -- "Tessary待办" "更新未安装" "$2"
  fi
  # notify-send refuses Chinese text in a locale that is not UTF-8 (as C is).
  LC_ALL=C.UTF-8 notify-send --app-name="$1" --icon=@DESKTOP_ID@ "$2" "$3" >/dev/null 2>&1 || true
}

# Where the user can start this installer again by hand.
installer_path() {
  echo "$(cd "${USER_PWD:-.}" && cd "${ARCHIVE_DIR:-.}" && pwd)/@INSTALLER_FILE@"
}

if [ "$(id -u)" -eq 0 ]; then
  elevate=
else
  elevate=pkexec
fi
errors=$(mktemp)
# apt resolves what a new version needs that the old one did not.
$elevate env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  --allow-downgrades "$package" 2>"$errors"
status=$?
cat "$errors" >&2
if [ $status -ne 0 ]; then
  echo "$command: the package was not installed (status $status)" >&2
fi
# pkexec answers 126 for a dismissed prompt and 127 when it was not granted.
# With no polkit agent it asks on the terminal, and with no terminal either it
# cannot ask at all; the terminal prompt of Debian 12's polkit never grants
# ("No session for cookie"). A missing pkexec is "not found" to the shell.
if [ -n "$elevate" ] && [ $status -eq 127 ] \
  && grep -q -e "authentication agent" -e "No session for cookie" -e "pkexec: not found" "$errors"; then
  path=$(installer_path)
  echo "$command: no polkit agent could ask for administrator rights; install with: sudo \"$path\"" >&2
  tell "Version $version needs administrator rights, and they could not be asked for here. To install it, run in a terminal: sudo \"$path\"" \
    "安装 $version 版需要管理员权限，但此处无法请求权限。请在终端中运行：sudo \"$path\""
elif [ -n "$elevate" ] && { [ $status -eq 126 ] || [ $status -eq 127 ]; }; then
  tell "Administrator rights for version $version were refused. The installed version is unchanged." \
    "未获得安装 $version 版所需的管理员权限，已安装的版本保持不变。"
elif [ $status -ne 0 ]; then
  tell "Version $version could not be installed (apt-get status $status). The installed version is unchanged." \
    "$version 版未能安装（apt-get 状态 $status），已安装的版本保持不变。"
fi
rm -f "$errors"

# Started for the user (never as root), from a folder that outlives this one,
# also after a cancelled prompt: the program had quit to make way.
if [ "$(id -u)" -ne 0 ] && command -v "$command" >/dev/null 2>&1; then
  wait_for_quit
  (cd / && nohup "$command" >/dev/null 2>&1 &)
fi
exit $status
