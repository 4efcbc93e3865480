#!/usr/bin/env bash
# Sets up, builds and starts Kalmira. The initial field texts are written with
# a decimal comma, so the program is started under a German locale (generated
# here if the machine lacks it); the user's own locale is used when it already
# has a comma. "--calc" runs one calculation with kalmira-calc instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if [ "${1:-}" = "--calc" ]; then
  shift
  exec ./build/kalmira-calc --sep=, "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no desktop session here (DISPLAY and WAYLAND_DISPLAY are unset);" >&2
  echo "run: showing the calculation on the initial texts with kalmira-calc instead." >&2
  exec ./build/kalmira-calc --sep=, "$@"
fi

if [ "$(locale decimal_point 2>/dev/null)" != "," ]; then
  if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$' && [ "$(id -u)" -eq 0 ]; then
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq locales
    fi
    sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen >/dev/null
  fi
  if locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
    [ -n "${LC_ALL:-}" ] && export LANG="$LC_ALL"
    unset LC_ALL
    export LC_NUMERIC=de_DE.UTF-8
  fi
fi
exec ./build/kalmira "$@"
