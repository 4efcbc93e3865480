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
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_until() {  # what-failed command...; the half minute only guards against a hang
  local what=$1
  shift
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

xvfb="" wm="" app=""
stop_all() {
  for p in $app $wm $xvfb; do kill "$p" 2>/dev/null || true; done
  for p in $app $wm $xvfb; do wait "$p" 2>/dev/null || true; done
  xvfb="" wm="" app=""
}
trap stop_all EXIT

# A value of xwininfo's report: "  Width: 909" -> 909.
value_of() { sed -n "s/^ *$1: *//p" <<<"$2" | head -1; }

for size in 1366x768 1280x720; do
  rm -f "$out/display"
  Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp >"$out/display" 2>/dev/null &
  xvfb=$!
  wait_until "Xvfb did not start at $size" test -s "$out/display"
  export DISPLAY=":$(head -1 "$out/display")"
  export QT_QPA_PLATFORM=xcb
  openbox >/dev/null 2>&1 &
  wm=$!
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  wait_until "the window manager did not start" wm_up
  "$program" >"$out/program-$size.log" 2>&1 &
  app=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Kalmira 2019" | head -1) \
    || fail "the window did not appear at $size"
  # The frame is known once the window manager has put it on.
  extents() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' '; }
  wait_until "no frame around the window at $size" test -n "$(extents)"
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
