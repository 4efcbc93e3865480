#!/usr/bin/env bash
# The sources are laid out by clang-format with the .clang-format at the top
# of the tree: this fails, naming the files, where one is not. Usage:
# format_check.sh SOURCE_DIR [CLANG_FORMAT]
set -euo pipefail
cd "$1"
format=${2:-clang-format}
mapfile -t files < <(find accurate app bench chart cli common companion distributions encoding form fuzz input \
  kernels numbertext platform questions run tests win32 window x87 -name '*.cpp' -o -name '*.h' | sort)
unformatted=()
for f in "${files[@]}"; do
  "$format" --style=file "$f" | cmp -s - "$f" || unformatted+=("$f")
done
if ((${#unformatted[@]})); then
  echo "not formatted (clang-format -i FILE): ${unformatted[*]}"
  exit 1
fi
echo "${#files[@]} files formatted"
