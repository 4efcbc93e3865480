#!/usr/bin/env bash
# Sets up, builds and starts Kalmira the way its desktop entry does, with a
# decimal comma whatever the locale (the initial texts are written with one,
# "0,7"). Without a desktop session, and with "--calc", it runs the same
# calculation once with kalmira-calc on the command line instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/launcher.sh

if [ "${1:-}" = "--calc" ]; then
  shift
  exec ./build/kalmira-calc --sep=, "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no desktop session here (DISPLAY and WAYLAND_DISPLAY are unset);" >&2
  echo "run: showing the calculation on the initial texts with kalmira-calc instead." >&2
  exec ./build/kalmira-calc --sep=, "$@"
fi

mapfile -t command < <(launcher_command data/org.kalmira.Kalmira.desktop ./build/kalmira)
exec "${command[@]}" "$@"
