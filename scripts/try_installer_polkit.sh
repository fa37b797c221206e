#!/usr/bin/env bash
# Runs the self-contained installer the way a desktop user meets it, under the
# real pkexec and polkitd: in a throw-away Debian 12 root with elogind (a logind
# session for the user), a session bus, a notification daemon (dunst) and a
# desktop polkit agent (lxpolkit) on a private X display, whose password prompt
# this script answers with xdotool. The user "ana" (sudo group) runs the older
# version of the package, which quits and starts the installer detached with no
# terminal, as the program does. Rounds:
#   no-agent   no polkit agent in the session: nothing installed, old version
#              started again, a notification says how to install;
#   refused    a wrong password, then the prompt cancelled: the same, with its
#              own notification (in Chinese);
#   granted    the right password: the new version installed and started for
#              the user (not as root), her tasks as they were.
# Needs root, debootstrap, Xvfb and xdotool, and the Debian mirror of apt's
# sources for the first run; it is no part of the test command. Everything it starts ends with
# it; the root stays for the next run.
#   sudo scripts/try_installer_polkit.sh DIST_DIR [ROOT_DIR]   (DIST_DIR from package.sh;
#   SHOTS=DIR: a picture of the screen after each round, with ImageMagick's import;
#   ROUNDS: see the end)
set -euo pipefail
dist=$(cd "${1:?usage: try_installer_polkit.sh DIST_DIR [ROOT_DIR]}" && pwd)
root=${2:-/var/tmp/todo-polkit-root}
password=ana-secret-1
[ "$(id -u)" -eq 0 ] || { echo "try_installer_polkit.sh: run it as root" >&2; exit 2; }
deb=$(ls "$dist"/*.deb | head -n 1)
run=$(ls "$dist"/Todo_Setup_*.run | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
command=$(dpkg-deb -f "$deb" Package)
log() { echo "== $*"; }
in_root() { chroot "$root" "$@"; }

# Inside a private mount namespace (re-entered below): the root's mounts end with it.
if [ -z "${TRY_POLKIT_INSIDE:-}" ]; then
  if [ ! -e "$root/.ready" ]; then
    # The mirror this machine's apt uses.
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || mirror=$(sed -n 's/^deb  *\(http[^ ]*\) .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || { echo "try_installer_polkit.sh: no Debian mirror in apt's sources" >&2; exit 2; }
    log "making the Debian 12 root $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log"
    if [ -e /etc/apt/sources.list.d/debian.sources ]; then
      cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
      rm -f "$root/etc/apt/sources.list"
    fi
    TRY_POLKIT_INSIDE=setup unshare -m --propagation private "$0" "$@"
    touch "$root/.ready"
  fi
  exec env TRY_POLKIT_INSIDE=1 unshare -m --propagation private "$0" "$@"
fi

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t tmpfs -o mode=755 cgroup "$root/sys/fs/cgroup" # elogind's own hierarchy goes here
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount -t tmpfs -o mode=755 run "$root/run"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

if [ "${TRY_POLKIT_INSIDE}" = setup ]; then
  in_root apt-get update -q
  DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --no-install-recommends \
    polkitd pkexec elogind libpam-elogind dbus dbus-x11 procps libnotify-bin dunst lxpolkit fonts-noto-cjk
  in_root useradd -m -G sudo -s /bin/bash ana
  echo "ana:$password" | in_root chpasswd
  exit 0
fi

# Everything started in the root, found by the root it runs in.
stop_root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  return 0
}
xvfb= wm=
finish() {
  stop_root_processes
  [ -z "$wm" ] || kill "$wm" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
}
trap finish EXIT

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; fi

mkdir -p "$root/run/dbus"
in_root dbus-daemon --system --fork
in_root /lib/elogind/elogind --daemon

# The older version, and the installer where the program downloads updates to.
owner=(-o "$(in_root id -u ana)" -g "$(in_root id -g ana)") # ana is no user of this machine
old=$work/${command}_old.deb
dpkg-deb -R "$deb" "$work/pkg"
sed -i "s/^Version: .*/Version: ${version}~old/" "$work/pkg/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/pkg" "$old" >/dev/null
cp "$old" "$root/root/"
install -d "${owner[@]}" -m 0700 "$root/home/ana/Updates"
install "${owner[@]}" -m 0700 "$run" "$root/home/ana/Updates/"
install -d "${owner[@]}" "$root/home/ana/Documents" "$root/home/ana/Documents/plintock" \
  "$root/home/ana/Documents/plintock/todo"
[ -e "$root/home/ana/Documents/plintock/todo/data.json" ] \
  || install "${owner[@]}" -m 0600 /dev/stdin "$root/home/ana/Documents/plintock/todo/data.json" <<'DOC'
{"defaultList":"work","listOrder":["work"],"mainList":"work","lists":{"work":{"key":"work","name":"Work","color":"#FF7156","tasks":[{"id":"t1","text":"Call the plumber","done":false,"createdAt":1797757873233}]}}}
DOC

# One round in a PAM login of ana's (su -l: pam_elogind registers the session):
# the old version runs, quits, and its installer starts detached.
cat >"$root/usr/local/bin/todo-round" <<ROUND
#!/bin/sh
round=\$1 agent=\$2
export DISPLAY=$DISPLAY TESSARY_LANG=\$3
eval "\$(dbus-launch --sh-syntax)"
dunst >/dev/null 2>&1 & notifier=\$!
[ "\$agent" = no ] || { lxpolkit >/dev/null 2>&1 & }
(cd / && nohup $command >/dev/null 2>&1 &)
sleep 5
echo "session: \$(loginctl show-session "\$XDG_SESSION_ID" -p Id -p Name -p Active --value | tr '\n' ' ')"
data=\$HOME/Documents/plintock/todo/data.json
kill \$(pgrep -u ana -x $command)
while pgrep -u ana -x $command >/dev/null; do sleep 0.2; done
echo "data before: \$(sha256sum <"\$data")"
timeout 300 setsid -w sh -c 'cd ~/Updates && exec ./$(basename "$run")' </dev/null >"\$HOME/\$round.log" 2>&1
echo "installer status: \$?"
touch "\$HOME/\$round.done"
sleep 8
echo "installed: \$(dpkg-query -W -f '\${Version}' $command)"
for p in \$(pgrep -r R,S,D -x $command); do
  echo "running: \$(ps -o user=,args= -p \$p) cwd=\$(readlink /proc/\$p/cwd) exe=\$(readlink /proc/\$p/exe)"
done
echo "data after: \$(sha256sum <"\$data")"
echo "tasks: \$(grep -o '"text":"[^"]*"' "\$data" | tr '\n' ' ')"
dunstctl close-all # what is shown goes to the history
dunstctl history | tr -d '\n' | grep -o '"data" : "[^"]*"' | sed 's/^/notified: /' || true
kill \$(pgrep -u ana -x $command) \$(pgrep -u ana -x lxpolkit) \$notifier "\$DBUS_SESSION_BUS_PID" 2>/dev/null
ROUND
chmod 0755 "$root/usr/local/bin/todo-round"

window() { # waits for a window named $1 and prints its id
  local w
  for _ in $(seq 1 150); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -n 1) && [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2; return 1
}
answer() { # the agent's dialog: types $1 and presses Return
  local w
  w=$(window '^Authentication$') || return 1
  xdotool windowfocus --sync "$w"
  xdotool type --delay 20 "$1"
  xdotool key Return
}

round() { # round NAME AGENT LANGUAGE
  log "round $1 (agent: $2, language: $3)"
  DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --allow-downgrades "/root/$(basename "$old")" >/dev/null
  echo "installed before: $(in_root dpkg-query -W -f '${Version}' "$command")"
  in_root su -l ana -c "todo-round $1 $2 $3" &
  local session=$!
  case $1 in
    refused)
      answer wrong-password
      xdotool windowfocus --sync "$(window '^Error$')" key Return
      sleep 1
      xdotool windowfocus --sync "$(window '^Authentication$')" key Escape ;;
    granted) answer "$password" ;;
  esac
  for _ in $(seq 1 300); do [ -e "$root/home/ana/$1.done" ] && break; sleep 0.2; done
  if [ -n "${SHOTS:-}" ] && command -v import >/dev/null; then
    sleep 1
    import -window root "$SHOTS/installer-$1.png"
  fi
  wait "$session"
  rm -f "$root/home/ana/$1.done"
  echo "installer said:"; sed 's/^/  /' "$root/home/ana/$1.log"
  echo "root-owned in the home: $(find "$root/home/ana" -user root | wc -l)"
}

# ROUNDS: NAME:AGENT:LANGUAGE words, to run other rounds or another order.
for r in ${ROUNDS:-no-agent:no:en refused:lxpolkit:zh granted:lxpolkit:en}; do
  IFS=: read -r name agent language <<<"$r"
  round "$name" "$agent" "$language"
done
