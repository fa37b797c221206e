# Shared by scripts/run.sh and scripts/test.sh: install what is missing, build.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Debian 12 packages the program and its tests need.
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-private-dev
  qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtqml-workerscript qml6-module-qtwebengine qml6-module-qtwebchannel
  qml6-module-qttest
  libxcb1-dev libxcb-ewmh-dev libxcb-xfixes0-dev libsodium-dev qtkeychain-qt6-dev libqrcodegencpp-dev
  libbenchmark-dev clang libclang-rt-14-dev minisign
  xvfb xauth openbox trayer xcompmgr xdotool wmctrl x11-utils x11-xserver-utils dbus dbus-x11 gnome-keyring fonts-noto-cjk util-linux
  chromium nodejs npm python3
  librsvg2-bin desktop-file-utils appstream lintian makeself pkexec
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Names that installed packages provide (a Node.js build that brings its own
# npm provides "npm" and conflicts with Debian's package of that name).
provided_packages() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null \
    | awk -F'|' '$1 ~ /^ii/ { print $2 }' | tr ',' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//' \
    | grep -v '^$' | sort -u
}

install_packages() {
  local missing=() pkg provided
  provided=$(provided_packages)
  for pkg in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || grep -qxF "$pkg" <<<"$provided" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}

build() {
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" -j"$(nproc)" "$@"
}

# The fuzz targets build apart, with clang and libFuzzer.
FUZZ_BUILD="$ROOT/build-fuzz"
build_fuzz() {
  if [ ! -f "$FUZZ_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$FUZZ_BUILD" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DTODO_FUZZ=ON
  fi
  cmake --build "$FUZZ_BUILD" -j"$(nproc)" --target fuzz_model
}

# Starts a private X display (and, with "desktop", a session bus with an
# unlocked Secret Service, a window manager and a tray host) for this script
# and its children; stop_display ends all of it.
SPAWNED=()
DISPLAY_DIR=
start_display() {
  local dir; dir=$(mktemp -d)
  DISPLAY_DIR=$dir
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  SPAWNED+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:"; cat "$dir/xvfb.log"; return 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
  unset WAYLAND_DISPLAY
  export XDG_SESSION_TYPE=x11
  if [ "${1:-}" = desktop ]; then
    eval "$(dbus-launch --sh-syntax)"
    SPAWNED+=("$DBUS_SESSION_BUS_PID")
    keep_window_manager "$dir/openbox.log" &
    SPAWNED+=($!)
    for i in $(seq 1 300); do
      wm_hosts && break
      sleep 0.1
    done
    if ! wm_hosts; then
      echo "The window manager did not start:"; cat "$dir/openbox.log"; return 1
    fi
    # A notification area for the tray icon.
    trayer --edge bottom --align right --widthtype request --height 24 >"$dir/trayer.log" 2>&1 &
    SPAWNED+=($!)
  fi
}

# An EWMH window manager hosts the display: the root names its check window
# and that window exists (one that ended leaves the name behind).
wm_hosts() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # *//p')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

# Runs openbox for as long as the display lives, and starts it again should it
# end: the window tests need one for all their run, and say so when it went.
keep_window_manager() {
  local log=$1 wm=
  trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null; wait 2>/dev/null; exit 0' TERM
  while true; do
    openbox >>"$log" 2>&1 &
    wm=$!
    wait "$wm"
    echo "The window manager ended (exit status $?) and is started again; its log:" >&2
    tail -n 20 "$log" >&2
    sleep 0.5
  done
}

# A Secret Service (gnome-keyring) on the display's session bus, its keyrings
# in the display's own folder (never the user's), unlocked with a throwaway
# password: for tests, whose secrets go with the display.
start_keyring() {
  local dir=$DISPLAY_DIR/keyring i
  mkdir -p -m 0700 "$dir/data" "$dir/control"
  printf 'test-desktop' | XDG_DATA_HOME="$dir/data" gnome-keyring-daemon --foreground --unlock \
    --components=secrets --control-directory="$dir/control" >"$dir/daemon.log" 2>&1 &
  SPAWNED+=($!)
  for i in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
      | grep -q 'boolean true' && export TODO_TEST_KEYRING=1 && return 0
    sleep 0.1
  done
  echo "The Secret Service did not start:"; cat "$dir/daemon.log"; return 1
}

stop_display() {
  local i pid
  # Last started first: the window manager goes before its display.
  for ((i = ${#SPAWNED[@]} - 1; i >= 0; i--)); do kill "${SPAWNED[i]}" 2>/dev/null || true; done
  for pid in "${SPAWNED[@]}"; do wait "$pid" 2>/dev/null || true; done
  SPAWNED=()
}
