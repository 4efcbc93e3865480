#!/usr/bin/env bash
# The window program without a graphical session: a German explanation on
# standard error that names kalmira-calc, exit code 1, no abort and none of
# the toolkit's English advice. Once with no display named at all, once with
# one that does not exist. And --help and --version, which need none.
# Usage: start_failure_check.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program's defined message for a start without a graphical session.
expected="kalmira: Keine grafische Sitzung gefunden: Das Fenster kann nicht geöffnet werden (DISPLAY bzw. WAYLAND_DISPLAY ist nicht gesetzt oder nicht erreichbar).
Dieselbe Berechnung ohne Fenster: kalmira-calc (kalmira-calc --help sagt, wie)."

check() {  # what, then the environment words for env
  local what=$1 code=0 err
  shift
  err=$(env "$@" "$program" 2>&1 >/dev/null) || code=$?
  [ "$code" -eq 1 ] || fail "$what: exit code $code, not 1; standard error: $err"
  [ "$err" = "$expected" ] || fail "$what: standard error reads: $err"
}

check "no display" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check "a display that does not exist" -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:7777

# --help and --version print, exit code 0, and need no display: the window
# never opens.
informed() {  # option, then the first line expected
  local out code=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$1" 2>&1) || code=$?
  [ "$code" -eq 0 ] || fail "$1: exit code $code; output: $out"
  [ "$(head -1 <<<"$out")" = "$2" ] || fail "$1: prints: $out"
}
informed --version "kalmira $(sed -n 's/^project(kalmira VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")"
informed --help "Usage: kalmira [--maximized | --minimized | -iconic] [Qt options]"
informed -h "Usage: kalmira [--maximized | --minimized | -iconic] [Qt options]"
echo "1 passed, 0 failed"
