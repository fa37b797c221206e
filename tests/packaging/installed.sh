#!/usr/bin/env bash
# The program as cmake --install puts it into a throw-away root:
#   installed.sh files BUILD_DIR     the launcher entry and the metainfo pass their
#                                    validators; every icon size is there, drawn at its size
#   installed.sh program BUILD_DIR   the installed command starts on the display from its
#                                    installed path with a throw-away HOME, finds its page
#                                    and scenes, writes its auto-start entry for that path,
#                                    carries the launcher's class, and quits on SIGTERM
set -euo pipefail
mode=$1 build=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
entry=$(ls "$root"/usr/share/applications/*.desktop)
id=$(basename "$entry" .desktop)
command=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/$command" ] || fail "Exec=$command is not an installed program"

if [ "$mode" = files ]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
  grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"
  grep -qx "StartupWMClass=$id" "$entry" || fail "StartupWMClass is not $id"
  for key in Name GenericName Comment; do
    grep -q "^$key\[zh_CN\]=" "$entry" || fail "no Chinese $key"
  done
  icons=$root/usr/share/icons/hicolor
  [ -f "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
  for size in 16 22 24 32 48 64 128 256 512; do
    png=$icons/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a $size px PNG"
  done
  man_warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$command.1.gz" 2>&1 >/dev/null)
  [ -z "$man_warnings" ] || fail "man page: $man_warnings"
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$command.1.gz" 2>/dev/null | grep -q -- "--restart-render" \
    || fail "the man page does not tell of --restart-render"
  echo "PASS: installed files of $id"
  exit 0
fi

[ "$mode" = program ] || fail "unknown mode $mode"
[ -n "${DISPLAY:-}" ] || fail "no display"
home=$work/home
mkdir -p "$home/Documents" "$home/.config" "$home/run"
chmod 0700 "$home/run"
program=$root/usr/bin/$command
env -u TESSARY_AUTH_BASE -u TESSARY_UPDATE_BASE HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  XDG_RUNTIME_DIR="$home/run" TMPDIR="$work" TESSARY_LANG=en "$program" >"$work/out.log" 2>&1 &
pid=$!
log=$home/Documents/plintock/todo/log/todo.log
# On a first start the card shows and the main window opens once with its page.
for line in 'first frame revealed: "overlay"' '\[web:main\] loaded "qrc:/web/index.html' \
            'first frame revealed: "main"' 'auto-start applied: true'; do
  for _ in $(seq 1 600); do
    grep -q "$line" "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended early"; }
    sleep 0.1
  done
  grep -q "$line" "$log" 2>/dev/null || { cat "$log" >&2; fail "no log line: $line"; }
done
autostart=$home/.config/autostart/PlintockTodo.desktop
grep -qxF "Exec=\"$program\" --silent" "$autostart" || { cat "$autostart" >&2; fail "auto-start is not the installed program"; }
windows=$(xdotool search --pid "$pid" 2>/dev/null || true)
[ -n "$windows" ] || fail "no windows"
for w in $windows; do
  xprop -id "$w" WM_CLASS | grep -qF "= \"$id\", " || fail "window $w: $(xprop -id "$w" WM_CLASS)"
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q "quit requested" "$log" || fail "no quit in the log"
echo "PASS: $program ran from its installed path and quit"
