# Sourced by the desktop tests: a display of their own (Xvfb) with a window
# manager (openbox), and a way to wait for what a step needs.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits until a command succeeds: every step waits on what it needs, never a
# fixed time; the half minute only guards against a hang.
wait_until() {  # what-failed command...
  local what=$1
  shift
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

x_session_pids=()

# Starts Xvfb with one screen of SIZE (e.g. 1300x950) and, unless the third
# argument is "bare", openbox on it; exports DISPLAY for a real window
# (QT_QPA_PLATFORM=xcb, whatever the test run set). Their messages go to
# FOLDER.
start_x_session() {  # SIZE FOLDER [bare]
  local size=$1 folder=$2
  rm -f "$folder/display"
  Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp >"$folder/display" 2>/dev/null &
  x_session_pids+=($!)
  wait_until "Xvfb did not start" test -s "$folder/display"
  export DISPLAY=":$(head -1 "$folder/display")"
  export QT_QPA_PLATFORM=xcb
  [ "${3:-}" = bare ] && return 0
  openbox >"$folder/openbox.log" 2>&1 &
  x_session_pids+=($!)
  wait_until "the window manager did not start" window_manager_up
}

window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# Ends the window manager and the X server, and waits for them.
stop_x_session() {
  local pid
  for pid in "${x_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${x_session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  x_session_pids=()
}
