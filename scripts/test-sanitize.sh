#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (the "sanitize" preset, in build-sanitize/) and runs the whole test suite
# in it, except the fuzz targets (they carry both sanitizers already), the
# desktop test and the installation and package checks, which CI runs in its
# fresh Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests >/dev/null
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize
