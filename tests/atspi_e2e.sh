#!/usr/bin/env bash
# The program on a real X server in a D-Bus session of its own, read through
# AT-SPI as a screen reader reads it (tests/atspi_check.py).
# Usage: atspi_e2e.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
work=$(mktemp -d)
source "$here/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
start_x_session 1300x950 "$work" bare
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cp "$program" "$work/kalmira"
# The accessibility bus is started on demand; the program registers with it
# when it starts, so the check asks for the bus first.
dbus-run-session -- bash -c '
  /usr/bin/python3 -c "import pyatspi; pyatspi.Registry.getDesktop(0)" 2>/dev/null
  "$1/kalmira" >"$1/program.log" 2>&1 &
  app=$!
  code=0
  /usr/bin/python3 "$2" kalmira || code=$?
  kill $app 2>/dev/null || true
  exit $code' atspi "$work" "$here/atspi_check.py" 2> >(grep -v -e "^dbus-daemon" -e "SpiRegistry daemon" >&2)
