#!/bin/sh
# Runs inside the self-contained installer (its working folder is the unpacked
# archive): installs the package it holds with administrator rights asked for
# through polkit, then starts the program again for the user who ran it.
# Cancelling the rights prompt leaves the installed version as it was; the exit
# status is then not 0.
set -u

command=@TODO_COMMAND@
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

if [ "$(id -u)" -eq 0 ]; then
  elevate=
else
  elevate=pkexec
fi
# apt resolves what a new version needs that the old one did not.
$elevate env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  --allow-downgrades "$package"
status=$?
if [ $status -ne 0 ]; then
  echo "$command: the package was not installed (status $status)" >&2
fi

# Started for the user (never as root), from a folder that outlives this one,
# also after a cancelled prompt: the program had quit to make way.
if [ "$(id -u)" -ne 0 ] && command -v "$command" >/dev/null 2>&1; then
  wait_for_quit
  (cd / && nohup "$command" >/dev/null 2>&1 &)
fi
exit $status
