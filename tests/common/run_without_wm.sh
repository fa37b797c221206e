#!/bin/sh
# Runs a command on a private virtual display where no window manager runs,
# and stops the display afterwards. Exit code 77 (skipped) without Xvfb.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }

dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes its display number once it accepts connections.
tries=0
until grep -q '^[0-9]' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "Xvfb did not start:"; cat "$dir/xvfb.log"; exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

DISPLAY=":$(head -n1 "$dir/display")" "$@"
