#!/usr/bin/env bash
# kalmira.exe under Wine on a real X server, driven as a person would with
# xdotool: typing into fields (a refused key, a "." that becomes ","),
# leaving a bad field and clicking "S t a r t" from it, a calculation whose
# read-outs must equal the Linux kalmira-calc's on the same inputs, the
# window started maximized and minimized, a long run stopped with Escape and
# with Abbrechen, and the window closed over a box of a run and during a long
# run (exit code 0 both times), and "Tabelle und Diagramm" opened with
# Strg+T and closed with Escape. The window writes its read-outs as it closes
# (KALMIRA_READOUTS).
# Expects WINEPREFIX set and no wineserver of that prefix running.
# Usage: window_e2e.sh KALMIRA_EXE LINUX_KALMIRA_CALC OUTPUT_FOLDER
set -euo pipefail
exe=$1
calc=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt "$out"/*.log

fail() { echo "window-e2e: FAIL: $*" >&2; exit 1; }
shot() { import -window root "$out/$1.png" 2>/dev/null || true; }
# Every step waits on what it needs, never a fixed time; the half minute only
# guards against a hang.
wait_until() {  # what-failed command...
  local what=$1
  shift
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

# A display of our own, away from the low numbers other test runs on the
# machine take and give back beside it (a server ending there removes the
# socket of the same number); a number in use is passed over.
display_number=$((100 + $$ % 400))
start_display() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  display_number=$((display_number + 1))
  Xvfb ":$display_number" -screen 0 1300x950x24 -nolisten tcp 2>>"$out/xvfb.log" &
  xvfb=$!
}
display_up() {
  kill -0 "$xvfb" 2>/dev/null || { start_display; return 1; }
  DISPLAY=":$display_number" xdpyinfo >/dev/null 2>&1
}
xvfb=""
start_display
app=""
wm=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
wait_until "Xvfb did not start" display_up
export DISPLAY=":$display_number"
openbox >"$out/openbox.log" 2>&1 &
wm=$!
window_manager_up() {
  # A window manager that fell over at its start (it happens when displays
  # come and go beside ours) is started again.
  kill -0 "$wm" 2>/dev/null || { openbox >>"$out/openbox.log" 2>&1 & wm=$!; }
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
wait_until "the window manager did not start" window_manager_up
# Wine draws on this display for the time of the test; its desktop keeps the
# driver it started with, so the server starts afresh after the setting.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# The program file named Rechner.exe gives the boxes the title Rechner.
cp "$exe" "$out/Rechner.exe"
start() {  # readouts-file [argument...]
  local readouts=$1
  shift
  KALMIRA_READOUTS="$(winepath -w "$out/$readouts")" wine "$out/Rechner.exe" "$@" >>"$out/program.log" 2>&1 &
  app=$!
}
wait_for_window() {  # name -> window id, once it is shown
  local ids
  ids=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null) || return 1
  [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}
no_box_open() { ! xdotool search --onlyvisible --name "^Rechner$" >/dev/null 2>&1; }
close_box() {
  xdotool key Return
  wait_until "box still open" no_box_open
  # The keys after it go to the main window only once Wine has given it the
  # keyboard focus back; typed before, on a loaded machine, they are lost.
  wait_until "the window did not get the keyboard focus back from the box" has_focus
}
program_ended() { ! kill -0 "$app" 2>/dev/null; }
expect_ended_with_0() {  # what ended it
  wait_until "the program is still running after $1" program_ended
  local code=0
  wait "$app" || code=$?
  app=""
  [ "$code" -eq 0 ] || fail "exit code $code after $1"
}
tabs() { for _ in $(seq "$1"); do xdotool key "$2"; done; }
# The main window active, over a box or the progress dialog: the keys go to it.
main_window_active() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}
# The window manager calls a window active before Wine has taken the keyboard
# focus for it; keys sent in between are lost. So the window is activated, and
# the keys wait until the X focus is on it (Wine sets it once the Win32 window
# is in front) and a Tab and a copy come through (see input_taken_again).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
activate() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  wait_until "the window did not get the keyboard focus" has_focus
  wait_until "the window takes no keys" input_taken_again any
}
unread="(not copied)"
# Reading the clipboard asks its owner, Wine, for the text; a loaded machine
# has kept the answer back for minutes. A read that takes too long is given
# up and tried again; only a clipboard that can never be read fails.
clipboard() {
  local text
  for _ in $(seq 10); do
    text=$(timeout 10 xclip -selection clipboard -o 2>/dev/null) && { printf '%s' "$text"; return 0; }
  done
  return 1
}
# The clipboard holds a mark before each copy, so the copy shows when it
# arrives.
clipboard_marked() {
  printf '%s' "$unread" | timeout 10 xclip -selection clipboard -i >/dev/null 2>&1
  [ "$(clipboard)" = "$unread" ]
}
copy_arrived() { local text; text=$(clipboard) || fail "the clipboard cannot be read"; [ "$text" != "$unread" ]; }
# Copies the focused field's text (Tab selected it all); Ctrl+C is refused in
# parameter fields, Ctrl+Insert copies everywhere. A copy that does not come
# in two seconds counts as dropped (a running window drops every key), but may
# still arrive: then the next call sees it first (late_copy).
copy_field() {
  wait_until "the clipboard takes no mark" clipboard_marked
  xdotool key ctrl+Insert
  for _ in $(seq 20); do copy_arrived && return 0; sleep 0.1; done
  return 1
}
read_field() { # the focused field's text, which must come
  wait_until "the clipboard takes no mark" clipboard_marked
  xdotool key ctrl+Insert
  wait_until "no copy of the field arrived" copy_arrived
  clipboard
}
late_copy=""
input_taken_again() {  # [n|any] the run has ended once Tab reaches n (it reads 30)
  local expected=${1:-30} text
  # A Tab and copy taken after the last try gave up on them: the focus is in n.
  if [ -n "$late_copy" ] && copy_arrived; then
    late_copy=""
    text=$(clipboard)
  else
    late_copy=""
    xdotool key Tab
    copy_field || { late_copy=yes; return 1; }
    text=$(clipboard)
  fi
  [ "$expected" = any ] || [ "$text" = "$expected" ] || fail "Tab reached '$text', not n with '$expected'"
  xdotool key shift+Tab
}
# Types into the focused field and checks what it holds, read back after
# leaving it backwards and coming back (Tab selects the whole text).
type_field() {  # text expected
  xdotool type --delay 30 -- "$1"
  xdotool key shift+Tab Tab
  local text
  text=$(read_field)
  [ "$text" = "$2" ] || fail "typed '$1', the field holds '$text', not '$2'"
}

start readouts.txt
window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear"
activate
[ "$(xdotool getwindowname "$window")" = "   Kalmira 2019   " ] || fail "caption '$(xdotool getwindowname "$window")'"
shot 01-started

# The button has the focus; Tab goes to n (its text selected).
xdotool key Tab
type_field "3x0" 30                 # x is refused: 30
xdotool key Tab
xdotool type --delay 50 "5."        # the point becomes a comma: "5,"
xdotool key Tab                     # leaving p with "5," is refused at position 2
wait_for_window "^Rechner$" >/dev/null || fail "no message box on leaving p"
shot 02-message
close_box
# A mouse click on "S t a r t" from the bad field checks it first: the box
# again, the click dropped.
xdotool mousemove --window "$window" 808 661 click 1
wait_for_window "^Rechner$" >/dev/null || fail "no message box after the click on S t a r t"
close_box
# The focus is back in p with its text selected: typing replaces it.
type_field 0.5 0,5
xdotool key Tab                     # to k
tabs 19 Tab                         # on to x of the normal distribution
type_field -1.25 -1,25
xdotool key Tab
shot 03-typed
tabs 23 shift+Tab                   # back to the button
xdotool key Return                  # one calculation
shot 04-calculated
# While it runs the window drops every key: Tab and Ctrl+Insert until n is
# read, and back to the button; then the run is over and Alt+F4 stops none.
wait_until "the window takes no input after the calculation" input_taken_again
xdotool key alt+F4
expect_ended_with_0 "Alt+F4"
"$calc" --sep=, Edit_n_BinVert=30 Edit_p_BinVert=0,5 Edit_xNormalVert=-1,25 >"$out/expected.txt"
diff "$out/expected.txt" "$out/readouts.txt" >&2 || fail "the read-outs differ from kalmira-calc's"

# Started maximized, as a launcher asks on the command line. A long run: the
# progress dialog comes up after half a second; Escape stops the run, and a
# click on Abbrechen the next. Every run of this window is held at its
# cumulative binomial (result 3) until it is stopped, however fast the
# machine is.
KALMIRA_TEST_HOLD_AT_RESULT=3 start readouts-2.txt --maximized
window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear again"
maximized() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
wait_until "--maximized did not maximize the window" maximized
activate
xdotool key Tab
type_field 1000000 1000000
xdotool key Tab
type_field 0.5 0,5
xdotool key Tab
type_field 499004 499004     # a sum whose text only the loop settles
tabs 3 shift+Tab
xdotool key Return
progress=$(wait_for_window "^Rechner$") || fail "no progress dialog"
shot 05-progress
xdotool key Escape
wait_until "the progress dialog stayed after Escape" no_box_open
# Once the window takes keys again, the same run, stopped with a click on
# Abbrechen.
wait_until "the window takes no input after Escape" input_taken_again 1000000
xdotool key Return
progress=$(wait_for_window "^Rechner$") || fail "no progress dialog for Abbrechen"
xdotool mousemove --window "$progress" 284 86 click 1
wait_until "the progress dialog stayed after Abbrechen" no_box_open
wait_until "the window takes no input after Abbrechen" input_taken_again 1000000
xdotool key alt+F4
expect_ended_with_0 "Alt+F4 after the stopped runs"

# A run whose box comes up, and the window closed over it.
start readouts-2b.txt
window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear again"
activate
xdotool key Tab
type_field 20 20                    # n back to a short run
xdotool key Tab Tab
type_field 8 8
tabs 5 Tab                          # on to N
type_field 10 10                    # N = 10 below M = 30: the run's box
tabs 8 shift+Tab                    # back to the button
xdotool key Return
wait_for_window "^Rechner$" >/dev/null || fail "no box of the run"
shot 06-box-of-the-run
wait_until "the main window did not come over the box" main_window_active
xdotool key alt+F4
expect_ended_with_0 "closing the window over a box of the run"

# Started minimized: the window is iconic; restored, "S t a r t" has the
# focus (Tab reaches n). Once more a long run (held as above), and Alt+F4
# while it computes: the program ends at once, with exit code 0.
KALMIRA_TEST_HOLD_AT_RESULT=3 start readouts-3.txt --minimized
window=""
iconic() {
  window=$(xdotool search --name "Kalmira 2019" 2>/dev/null | head -1)
  [ -n "$window" ] && xprop -id "$window" WM_STATE 2>/dev/null | grep -q "window state: Iconic"
}
wait_until "--minimized did not start the window iconic" iconic
activate
shot 07-restored
xdotool key Tab
type_field 1000000 1000000
xdotool key Tab
type_field 0.5 0,5
xdotool key Tab
type_field 499004 499004     # a sum whose text only the loop settles
tabs 3 shift+Tab
shot 08-typed
xdotool key Return
wait_for_window "^Rechner$" >/dev/null || fail "no progress dialog the second time"
wait_until "the main window did not come over the progress dialog" main_window_active
xdotool key alt+F4
expect_ended_with_0 "Alt+F4 during a run"

# "Tabelle und Diagramm": Strg+T in a field of the binomial group opens it
# beside the window with its answer; Escape closes it, and the program ends
# as always.
start readouts-4.txt
window=$(wait_for_window "Kalmira 2019") || fail "the window did not appear for the companion"
activate
xdotool key Tab                     # to n, in the binomial group
xdotool key ctrl+t
companion=$(wait_for_window "Tabelle und Diagramm") || fail "Strg+T opened no companion"
caption=$(xdotool getwindowname "$companion")
[ "$caption" = "Tabelle und Diagramm – Binomialverteilung" ] || fail "the companion's caption is '$caption'"
companion_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$companion" ]; }
xdotool windowactivate --sync "$companion" >/dev/null 2>&1 || true
wait_until "the companion did not get the keyboard focus" companion_focused
shot 09-companion
xdotool key Escape
companion_closed() { ! xdotool search --onlyvisible --name "Tabelle und Diagramm" >/dev/null 2>&1; }
wait_until "Escape did not close the companion" companion_closed
activate
xdotool key alt+F4
expect_ended_with_0 "Alt+F4 after the companion"
echo "window-e2e: passed"
