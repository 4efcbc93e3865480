#!/usr/bin/env bash
# The picture of "Tabelle und Diagramm" that docs/companion.png shows: the
# binomial group's window with the initial values (P(X >= 8) for n = 20,
# p = 0,7), opened as a user opens it, with Ctrl+T in the group's first field,
# on a real X server (Xvfb) with a window manager.
#   companion_picture.sh PROGRAM OUT.png
set -euo pipefail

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
# From "S t a r t" to the binomial group's n, then its companion.
xdotool key Tab
xdotool key ctrl+t
companion=$(timeout 30 xdotool search --sync --onlyvisible --name "Tabelle und Diagramm" | head -1) \
  || fail "the companion did not appear"
xdotool windowactivate --sync "$companion"

grab() { import -window "$companion" "$1" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
grab "$work/last.png"
settled() {
  grab "$work/now.png" || return 1
  same "$work/last.png" "$work/now.png" && return 0
  cp "$work/now.png" "$work/last.png"
  false
}
wait_until "the companion did not settle" settled
# Stored without dates, so that the same picture gives the same file.
convert "$work/now.png" -strip "$picture"
