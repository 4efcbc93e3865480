#!/usr/bin/env bash
# Sets up, builds and starts Kalmira. Until the window exists this runs one
# calculation on the initial texts with kalmira-calc (comma as separator, as
# the initial texts are written).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/kalmira-calc --sep=, "$@"
