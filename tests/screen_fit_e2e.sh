#!/usr/bin/env bash
# The window on small screens, under a real X server with a window manager:
# on 1366 x 768 (the most common laptop screen) and 1280 x 720 (also 2560 x
# 1440 at 200 %) it lies wholly on the screen, title bar included, smaller
# than designed, so that its scroll bars reach the rest.
# Usage: screen_fit_e2e.sh PROGRAM OUTPUT_FOLDER   (screenshots go there)
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/x_session.sh"

app=""
stop_all() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$app" ] && wait "$app" 2>/dev/null || true
  app=""
  stop_x_session
}
trap stop_all EXIT

# A value of xwininfo's report: "  Width: 909" -> 909.
value_of() { sed -n "s/^ *$1: *//p" <<<"$2" | head -1; }

for size in 1366x768 1280x720; do
  start_x_session "$size" "$out"
  "$program" >"$out/program-$size.log" 2>&1 &
  app=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Kalmira 2019" | head -1) \
    || fail "the window did not appear at $size"
  # The frame is known once the window manager has put it on.
  extents() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' '; }
  framed() { [ -n "$(extents)" ]; }
  wait_until "no frame around the window at $size" framed
  import -window root "$out/screen-$size.png" 2>/dev/null || true

  IFS=, read -r frame_left frame_right frame_top frame_bottom <<<"$(extents)"
  client=$(xwininfo -id "$window")
  left=$(($(value_of "Absolute upper-left X" "$client") - frame_left))
  top=$(($(value_of "Absolute upper-left Y" "$client") - frame_top))
  width=$(($(value_of Width "$client") + frame_left + frame_right))
  height=$(($(value_of Height "$client") + frame_top + frame_bottom))
  screen_width=${size%x*}
  screen_height=${size#*x}
  ((left >= 0 && top >= 0)) || fail "at $size the window starts at $left,$top, off the screen"
  ((left + width <= screen_width && top + height <= screen_height)) \
    || fail "at $size the window ($width x $height at $left,$top) reaches past the screen"
  # Smaller than the 729 pixels the controls need: the scroll bars show.
  (($(value_of Height "$client") < 729)) || fail "at $size the client area is not smaller than the layout"
  echo "$size: window $width x $height at $left,$top (frame included)"
  stop_all
done
echo "1 passed, 0 failed"
