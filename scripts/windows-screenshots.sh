#!/usr/bin/env bash
# Takes docs/windows.png and docs/windows-200.png anew: kalmira.exe as the
# cross build made it (build-windows/, see scripts/test-windows.sh), under
# Wine on Xvfb with a window manager, with its initial values, framed as the
# window manager frames it; once at 96 dpi and once at 192 dpi (200 %). Then
# docs/windows-companion.png: the main window and, beside it, "Tabelle und
# Diagramm" of the binomial distribution (opened with Strg+T in n) with its
# chart and table, at 96 dpi.
# Wine's prefix for it is build-windows/wine-screenshots, with the Symbol face
# Windows has (tests/windows/prefix_fonts.sh), so that the Greek captions
# show as on Windows.
#   bash scripts/windows-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build-windows/win32/kalmira.exe
[ -f "$exe" ] || { echo "windows-screenshots: no $exe (build it as scripts/test-windows.sh does)" >&2; exit 1; }
export WINEPREFIX="$PWD/build-windows/wine-screenshots" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb="" wm="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows-screenshots: $*" >&2; exit 1; }
wait_until() {  # what-failed command...
  local what=$1
  shift
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

(unset DISPLAY; wineboot </dev/null >/dev/null 2>&1)
bash tests/windows/prefix_fonts.sh

# A display of our own, beside the numbers the tests take.
display=":$((600 + $$ % 300))"
Xvfb "$display" -screen 0 1920x1600x24 -nolisten tcp 2>"$work/xvfb.log" &
xvfb=$!
export DISPLAY=$display
wait_until "Xvfb did not start" xdpyinfo >/dev/null 2>&1
openbox >"$work/openbox.log" 2>&1 &
wm=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until "the window manager did not start" wm_up

grab() { import -frame -window "$1" "$2" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
picture() {  # dpi out.png
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  # The settings take effect with a fresh server.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wine "$exe" >"$work/program.log" 2>&1 &
  app=$!
  local window="" frame
  # A search fails while windows it walks come and go: it is asked again.
  shown() { window=$(xdotool search --onlyvisible --name "Kalmira 2019" 2>/dev/null | head -1) && [ -n "$window" ]; }
  wait_until "the window did not appear" shown
  # The window manager's frame around it: the window's parent below the root.
  frame=$(xwininfo -id "$window" -children | awk '/Parent window id:/ { print $4 }')
  [ "$frame" = "$(xwininfo -root | awk '/Window id:/ { print $4 }')" ] && frame=$window
  # Drawn once it stays as it is for five grabs in a row.
  grab "$frame" "$work/last.png"
  local unchanged=0
  settled() {
    grab "$frame" "$work/now.png" || return 1
    if same "$work/last.png" "$work/now.png"; then
      unchanged=$((unchanged + 1))
    else
      unchanged=0
      cp "$work/now.png" "$work/last.png"
    fi
    ((unchanged >= 5))
  }
  wait_until "the window did not settle" settled
  convert "$work/now.png" -strip "$2"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}
# The window manager's frame around a window: its parent below the root.
frame_of() {
  local frame
  frame=$(xwininfo -id "$1" -children | awk '/Parent window id:/ { print $4 }')
  [ "$frame" = "$(xwininfo -root | awk '/Window id:/ { print $4 }')" ] && frame=$1
  echo "$frame"
}
# Drawn once the picture stays as it is for five grabs in a row.
settled_grab() {  # grab-function (writes $work/now.png)
  local unchanged=0 grabber=$1
  "$grabber" "$work/last.png" || true
  settled() {
    "$grabber" "$work/now.png" || return 1
    if same "$work/last.png" "$work/now.png"; then
      unchanged=$((unchanged + 1))
    else
      unchanged=0
      cp "$work/now.png" "$work/last.png"
    fi
    ((unchanged >= 5))
  }
  wait_until "the windows did not settle" settled
}
# The main window with the binomial companion beside it: the part of the
# screen both frames cover.
companion_picture() {  # out.png
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wine "$exe" >"$work/program.log" 2>&1 &
  app=$!
  local window="" companion=""
  shown() { window=$(xdotool search --onlyvisible --name "Kalmira 2019" 2>/dev/null | head -1) && [ -n "$window" ]; }
  wait_until "the window did not appear" shown
  # Keys typed before Wine has the keyboard focus are lost: Strg+T is
  # typed again (Tab stays in the binomial group) until the companion shows.
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
  opened() {
    companion=$(xdotool search --onlyvisible --name "Tabelle und Diagramm" 2>/dev/null | head -1)
    [ -n "$companion" ] && return 0
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    focused || return 1
    xdotool key Tab ctrl+t
    return 1
  }
  wait_until "Strg+T opened no companion" opened
  local box=""
  for id in "$(frame_of "$window")" "$(frame_of "$companion")"; do
    box+=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
      /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, x + w, y + h }')$'\n'
  done
  local crop
  crop=$(printf '%s' "$box" | awk 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
    { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
    END { printf "%dx%d+%d+%d", r - l, b - t, l, t }')
  grab_both() { import -window root -crop "$crop" +repage "$1" 2>/dev/null; }
  settled_grab grab_both
  convert "$work/now.png" -strip "$1"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}
picture 96 docs/windows.png
picture 192 docs/windows-200.png
companion_picture docs/windows-companion.png
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
echo "docs/windows.png ($(identify -format '%wx%h' docs/windows.png)), " \
  "docs/windows-200.png ($(identify -format '%wx%h' docs/windows-200.png)) and" \
  "docs/windows-companion.png ($(identify -format '%wx%h' docs/windows-companion.png)) written"
