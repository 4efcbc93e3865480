#!/usr/bin/env bash
# The program on a real X server, driven as a person would with xdotool:
# typing into fields (a refused key, a "." that becomes ","), leaving a bad
# field, pressing "S t a r t", reading captions, closing the window.
# Usage: desktop_e2e.sh PROGRAM OUTPUT_FOLDER   (screenshots go there)
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*.png

source "$(dirname "$0")/x_session.sh"
shot() { import -window root "$out/$1.png" 2>/dev/null || true; }

app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  stop_x_session
}
trap cleanup EXIT
start_x_session 1300x950 "$out"

# The program file named Rechner gives the title Rechner.
cp "$program" "$out/Rechner"
# A locale with a decimal point: the window calculates with its comma all the same.
LC_ALL=en_US.UTF-8 "$out/Rechner" >"$out/program.log" 2>&1 &
app=$!

wait_for_window() {  # name -> window id, once it is shown
  local ids
  ids=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null) || return 1
  [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}
no_box_open() { ! xdotool search --onlyvisible --name "^Rechner$" >/dev/null 2>&1; }
main_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
close_box() {  # with Return; then the main window has the keys again
  xdotool key Return
  wait_until "message box still open" no_box_open
  wait_until "the main window did not get the keys back" main_window_active
}
program_ended() { ! kill -0 "$app" 2>/dev/null; }
# Whether window $1 lies above the main window in the window manager's
# stacking order (_NET_CLIENT_LIST_STACKING lists them bottom to top).
lies_above_main_window() {
  local id position=0 box_at=-1 window_at=-1
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g'); do
    [ $((id)) -eq "$1" ] && box_at=$position
    [ $((id)) -eq "$window" ] && window_at=$position
    position=$((position + 1))
  done
  [ "$window_at" -ge 0 ] && [ "$box_at" -gt "$window_at" ]
}
expect_ended_with_0() {  # what ended it
  wait_until "the program is still running after $1" program_ended
  local code=0
  wait "$app" || code=$?
  app=""
  [ "$code" -eq 0 ] || fail "exit code $code after $1"
}
unread="(not copied)"
clipboard() { xclip -selection clipboard -o 2>/dev/null || true; }
copied() { [ "$(clipboard)" != "$unread" ]; }
read_field() {  # copies the focused field's text (Tab selected it all);
  # Ctrl+C is refused in parameter fields, Ctrl+Insert copies everywhere.
  # The clipboard holds a mark first, so the copy shows when it arrives.
  printf '%s' "$unread" | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key ctrl+Insert
  for _ in $(seq 100); do copied && break; sleep 0.1; done
  clipboard
}
input_taken_again() {  # the run has ended once Tab reaches n (it reads 30)
  xdotool key Tab
  [ "$(read_field)" = "30" ] && xdotool key shift+Tab
}

window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear"
xdotool windowactivate --sync "$window"
# The window's caption and class as the program defines them.
[ "$(xdotool getwindowname "$window")" = "   Kalmira 2019   " ] || fail "window caption '$(xdotool getwindowname "$window")'"
xprop -id "$window" WM_CLASS | grep -q '"Rechner"' || fail "WM_CLASS $(xprop -id "$window" WM_CLASS)"
shot 01-started

# The button has the focus; Tab goes to n (its text selected).
xdotool key Tab
xdotool type --delay 50 "3x0"       # x is refused
xdotool key Tab
xdotool type --delay 50 "5."        # the point becomes a comma: "5,"
shot 02-typed
xdotool key Tab                     # leaving p with "5," is refused at position 2
box=$(wait_for_window "^Rechner$") || fail "no message box"
shot 03-message
close_box

# A real mouse click on "S t a r t" from the bad field runs the check first:
# the message again, the click dropped, the focus back in p.
xdotool mousemove --window "$window" 808 661 click 1
box=$(wait_for_window "^Rechner$") || fail "no message box after the click on S t a r t"
shot 03b-click-message
close_box

# The focus is back in p with its text selected: typing replaces it.
xdotool type --delay 50 "0.5"
xdotool key Tab                     # to k: fine now
xdotool key shift+Tab shift+Tab shift+Tab   # back to the button
xdotool key Return                  # one calculation
# While it runs the window drops every key: Tab and Ctrl+Insert until n is
# read, and back to the button.
wait_until "the window takes no input after the calculation" input_taken_again
shot 04-calculated
xdotool key Tab
[ "$(read_field)" = "30" ] || fail "n is not 30"
xdotool key Tab
[ "$(read_field)" = "0,5" ] || fail "p is not 0,5"
xdotool key Tab Tab
mean=$(read_field)
# n = 30, p = 0,5: mean 30 * 0.5 = 15 by hand.
[ "$mean" = "15" ] || fail "the mean reads '$mean', not 15"

# A run that ends in an error shows the error box captioned with the title.
xdotool key shift+Tab shift+Tab     # back to p
xdotool key BackSpace
xdotool type --delay 50 "1,5"        # a probability above one: sqrt of a negative
xdotool key shift+Tab shift+Tab     # back to the button (p is fine to leave)
xdotool key Return
box=$(wait_for_window "^Rechner$") || fail "no error box"
shot 05-error
close_box

# The trap: about 10^9 refused hypergeometric terms. HypGeoVert's box comes
# first; closing the window while it is open ends the program at once, with
# exit code 0.
xdotool windowactivate --sync "$window"
xdotool key Tab Tab                 # from the button to p, which still holds 1,5
xdotool type --delay 30 "0.5"
xdotool key Tab Tab Tab Tab Tab Tab   # on to N
xdotool type --delay 20 "1000000001"
xdotool key Tab
xdotool type --delay 20 "1000000000"
xdotool key Tab
xdotool type --delay 20 "1000000000"
xdotool key Tab
xdotool type --delay 20 "999999998"
shot 06-trap-typed
xdotool key Tab                        # leaving k is fine
for _ in $(seq 12); do xdotool key shift+Tab; done   # back to the button
xdotool key Return
box=$(wait_for_window "^Rechner$") || fail "no box for the trap set"
shot 07-trap-box
# A click on the main window and its activation leave the box on top: it
# belongs to the window, so the window manager keeps it above.
xdotool mousemove --window "$window" 300 300 click 1
xdotool windowactivate --sync "$window"
wait_until "the run's box went beneath the main window" lies_above_main_window "$box"
shot 07b-box-still-on-top
xdotool key alt+F4
expect_ended_with_0 "closing the window over a box"

# Once more: a long run: the progress dialog comes up; closing the window during the
# run ends the program at once, with exit code 0. The run is held at the
# cumulative binomial (result 3) until it ends, however fast the machine is.
LC_ALL=C.UTF-8 KALMIRA_TEST_HOLD_AT_RESULT=3 "$out/Rechner" >>"$out/program.log" 2>&1 &
app=$!
window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear again"
xdotool windowactivate --sync "$window"
xdotool key Tab                     # from the button (the focus is there) to n
xdotool type --delay 30 "1000000"
xdotool key Tab
xdotool type --delay 30 "0.5"
xdotool key Tab
xdotool type --delay 30 "499004"   # a sum whose text only the loop settles
xdotool key shift+Tab shift+Tab shift+Tab Return
wait_for_window "^Rechner$" >/dev/null || fail "no progress dialog"
shot 06-progress
xdotool windowactivate --sync "$window"
xdotool key alt+F4
expect_ended_with_0 "Alt+F4 during a run"

# No thread for the run: the system refuses it (a user's process limit, here
# that of the user nobody, filled up once the window is idle). The run is
# refused in the error box instead of running on the window's thread, where
# the window would take no input until it ends; the window stays usable and
# closable. Only root can start the program as another user.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
  # Every thread of the user counts towards the limit.
  threads_of_nobody() {
    { grep -l "^Uid:[[:space:]]*$(id -u nobody)[[:space:]]" /proc/[0-9]*/task/[0-9]*/status 2>/dev/null || true; } | wc -l
  }
  limited=$(mktemp -d)
  cp "$program" "$limited/Rechner"
  chmod -R a+rx "$limited"
  limit=$(($(threads_of_nobody) + 64))
  as_nobody prlimit --nproc="$limit" env HOME="$limited" "$limited/Rechner" >>"$out/program.log" 2>&1 &
  app=$!
  window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear under the process limit"
  xdotool windowactivate --sync "$window"
  fillers=()
  while (($(threads_of_nobody) < limit)); do
    as_nobody sleep 600 </dev/null >/dev/null 2>&1 &
    fillers+=($!)
  done
  xdotool key Return                 # the button has the focus
  box=$(wait_for_window "^Rechner$") || fail "no box when the run's thread was refused"
  shot 08-thread-refused
  close_box
  xdotool key Tab
  [ "$(read_field)" = "20" ] || fail "n is not 20 after the refused run"
  xdotool key shift+Tab
  kill "${fillers[@]}" 2>/dev/null || true
  xdotool key alt+F4
  expect_ended_with_0 "closing the window after a refused run"
  rm -rf "$limited"
else
  echo "not root: the refused thread of a run is tested in-process only (long_run_test)" >&2
fi
echo "1 passed, 0 failed"
