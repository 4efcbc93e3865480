#!/usr/bin/env bash
# The core tests once more in a build that links the cumulative functions as
# their plain loops instead of the kernels (preset plain-sums): whatever the
# tests expect of a sum, the definition itself gives it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests >/dev/null
cmake --preset plain-sums -DBUILD_TESTING=ON >/dev/null
cmake --build build-plain --parallel "$(nproc)" \
  --target kalmira_core_tests kalmira_chart_tests chart_svg_samples kalmira_accuracy_tests kalmira-calc \
  kalmira_calc_tests
ctest --test-dir build-plain --output-on-failure -j "$(nproc)" -L "core|accuracy|cli"
