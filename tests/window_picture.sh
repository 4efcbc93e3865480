#!/usr/bin/env bash
# The picture of the window that docs/window.png shows: the window's client
# area (the menu bar and the form below it) after one calculation with the
# initial values, on a real X server
# (Xvfb) with a window manager, started as its desktop entry starts it.
#   window_picture.sh PROGRAM OUT.png   takes the picture
#   window_picture.sh --fonts           prints what the picture depends on
#                                       besides the program: the toolkit and
#                                       font packages and the faces the
#                                       window's fonts map to
set -euo pipefail

if [ "${1:-}" = "--fonts" ]; then
  for package in libqt6widgets6 libqt6gui6 fonts-liberation fonts-dejavu-core libfreetype6 libfontconfig1; do
    echo "$package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo none)"
  done
  for face in "Arial:bold" "MS Sans Serif" "MS Serif:bold" "Symbol:bold" "sans-serif"; do
    echo "$face: $(fc-match "$face" 2>/dev/null || echo none)"
  done
  exit 0
fi

program=$1
picture=$2
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session 1300x950 "$work"
"$program" >"$work/program.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "Kalmira 2019" | head -1) \
  || fail "the window did not appear"
xdotool windowactivate --sync "$window"

# The window before the calculation, drawn once it has its focus.
grab() { import -window "$window" "$1" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
grab "$work/before.png"
stable_before() { grab "$work/again.png" && same "$work/before.png" "$work/again.png" || { cp "$work/again.png" "$work/before.png"; false; }; }
wait_until "the window did not settle" stable_before
xdotool key Return   # the button has the focus: one calculation
# Done once the picture has changed and stays as it is.
grab "$work/last.png"
settled() {
  grab "$work/now.png" || return 1
  if ! same "$work/before.png" "$work/now.png" && same "$work/last.png" "$work/now.png"; then
    return 0
  fi
  cp "$work/now.png" "$work/last.png"
  false
}
wait_until "the calculation did not show" settled
# Stored without dates, so that the same picture gives the same file.
convert "$work/now.png" -strip "$picture"
