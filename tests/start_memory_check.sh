#!/usr/bin/env bash
# The window program started with too little memory, from 60 to 400 MB of
# address space in steps of 20 (prlimit --as), on an X server of its own:
# at each limit it either ends by itself with exit code 1 and one of its
# German messages, or shows its window, which then closes on Alt+F4 with exit
# code 0. Never a crash, never a start that waits forever, never a window that
# ignores closing, never "no graphical session" while there is one. Below
# what the dynamic loader needs to map the libraries, the program never runs:
# the loader's own exit code 127 is taken then. Which limit does which
# depends on the machine's libraries; what each may do does not. Each wait is
# bounded by half a minute, which only ever fails the test.
# Usage: start_memory_check.sh PROGRAM FOLDER
set -euo pipefail
program=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/x_session.sh"
app=""
cleanup() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
  stop_x_session
}
trap cleanup EXIT
start_x_session 1300x950 "$out"

memory="kalmira: Zu wenig Arbeitsspeicher"
not_loaded="kalmira: Das Fenster kann nicht geöffnet werden: Die grafische Oberfläche lässt sich nicht laden (zu wenig Arbeitsspeicher oder eine unvollständige Installation).
Dieselbe Berechnung ohne Fenster: kalmira-calc (kalmira-calc --help sagt, wie)."

shown_window() { xdotool search --onlyvisible --name "Kalmira" 2>/dev/null | head -1; }
ended() { ! kill -0 "$app" 2>/dev/null; }
ended_or_shown() { ended || [ -n "$(shown_window)" ]; }
no_window() { [ -z "$(shown_window)" ]; }

for mb in $(seq 60 20 400); do
  prlimit --as=$((mb * 1024 * 1024)) "$program" >"$out/out.$mb" 2>"$out/err.$mb" &
  app=$!
  wait_until "$mb MB: neither ended nor shown its window" ended_or_shown
  if ! ended; then
    xdotool windowactivate --sync "$(shown_window)" >/dev/null 2>&1 || true
    xdotool key alt+F4
    wait_until "$mb MB: the window ignores closing" ended
  fi
  code=0
  wait "$app" || code=$?
  app=""
  # What the program says comes last; before it, the toolkit may have printed
  # warnings of its own on the way (about the memory it could not map).
  said=$(grep -v '^QStandardPaths: ' "$out/err.$mb" || true)
  last=$(tail -n 1 "$out/err.$mb")
  last_two=$(tail -n 2 "$out/err.$mb")
  case "$code" in
    0) ! grep -q '^kalmira: ' "$out/err.$mb" || fail "$mb MB: exit code 0, but standard error reads: $said" ;;
    1) [ "$last" = "$memory" ] || [ "$last_two" = "$not_loaded" ] || fail "$mb MB: exit code 1 with: $said" ;;
    127) grep -q "error while loading shared libraries" "$out/err.$mb" || fail "$mb MB: exit code 127 with: $said" ;;
    *) fail "$mb MB: exit code $code; standard error: $said" ;;
  esac
  grep -q "Keine grafische Sitzung" "$out/err.$mb" && fail "$mb MB: says there is no graphical session"
  said=$(grep '^kalmira: ' "$out/err.$mb" || true)
  echo "$mb MB: exit code $code${said:+: ${said%%$'\n'*}}"
  wait_until "$mb MB: the window is still shown" no_window
done
echo "1 passed, 0 failed"
