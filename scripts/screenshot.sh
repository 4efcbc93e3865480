#!/usr/bin/env bash
# Takes docs/window.png: the window with its initial values after one
# calculation, under a real X server (Xvfb) with a simple window manager,
# started as the desktop entry starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/launcher.sh

display=:97
Xvfb "$display" -screen 0 1300x950x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
sleep 1
mapfile -t command < <(launcher_command data/org.kalmira.Kalmira.desktop ./build/kalmira)
"${command[@]}" >/dev/null 2>&1 &
app=$!
for _ in $(seq 50); do
  window=$(xdotool search --name "Kalmira 2019" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
xdotool windowmove "$window" 200 40
xdotool windowactivate --sync "$window"
sleep 0.5
xdotool key Return   # the button has the focus: one calculation
sleep 1
import -window root -crop 935x800+190+30 +repage docs/window.png
kill $app
echo "docs/window.png written"
