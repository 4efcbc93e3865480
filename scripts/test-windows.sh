#!/usr/bin/env bash
# Windows, cross-built and run under Wine: builds statically linked
# kalmira.exe (the window), kalmira-calc.exe and their tests with MinGW-w64
# into build-windows/, checks that the programs need no DLL beside them, runs
# the core and window tests, and compares kalmira-calc.exe with the Linux
# kalmira-calc (build/) byte for byte (standard output, standard error, exit
# code) over tests/windows/calc_cases.txt and a few hundred random parameter
# sets from a fixed seed. Then kalmira.exe on an X server driven with xdotool
# (tests/windows/window_e2e.sh), and the installer built, installed, upgraded
# and uninstalled (tests/windows/msi_check.sh).
#   bash scripts/test-windows.sh [RANDOM_SETS]
set -euo pipefail
cd "$(dirname "$0")/.."
random_sets="${1:-300}"
started=$SECONDS

# The Linux build to compare with, the cross compiler and Wine.
bash scripts/setup.sh --tests --windows >/dev/null

build=build-windows
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
linux=build/kalmira-calc
windows="$build/kalmira-calc.exe"

# Statically linked: only DLLs every Windows has.
for exe in "$windows" "$build/win32/kalmira.exe" "$build/tests/kalmira_core_tests.exe" "$build/tests/kalmira_kernel_tests.exe" \
  "$build/tests/kalmira_win32_window_tests.exe"; do
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | ws2_32.dll | bcrypt.dll | shell32.dll | \
      ole32.dll | oleaut32.dll | oleacc.dll) ;;
      *) echo "test-windows: $exe needs $dll, which Windows does not have" >&2; exit 1 ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

# Wine with a prefix of its own, without a display, quiet, and its server kept
# running between the runs (a start of a program then costs milliseconds).
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine's desktop keeps the graphics driver it started with: a new setting
# takes effect with a fresh server.
use_wine_driver() {
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
# The window tests need no display: Wine's null driver gives them windows,
# focus and messages without drawing anything.
use_wine_driver null
wineserver -p || true  # fails only when this prefix's server already runs
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own services start with the first program and outlive it; started
# here, they hold none of the pipes that ctest and the comparison read to
# their end.
wineboot </dev/null >/dev/null 2>&1
# The Symbol face the window's Greek captions are drawn with, which Wine on
# Debian leaves out of a new prefix; a fresh server loads it, and the
# services start again here.
bash tests/windows/prefix_fonts.sh
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p || true
wineboot </dev/null >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure

# The cases: the table, then random parameter sets. Each set writes every
# field, mostly in its valid range, sometimes beyond it or with a bad text.
cases=()
while IFS= read -r line; do
  [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
  cases+=("$line")
done < tests/windows/calc_cases.txt
table_cases=${#cases[@]}

# The generators set the variable named by their first argument instead of
# printing: bash reseeds RANDOM in every command substitution, so draws made
# in one would differ from run to run and the seed would not fix the sets.
RANDOM=1015
sep=,
big() { printf -v "$1" '%d' $(((RANDOM << 15 | RANDOM) % $2)); }
# A decimal text below $2 with up to $3 digits after the separator.
decimal() {
  local whole_part fraction_part digits
  big whole_part "$2"
  digits=$((RANDOM % ($3 + 1)))
  if ((digits == 0)); then
    printf -v "$1" '%d' "$whole_part"
  else
    big fraction_part $((10 ** digits))
    printf -v "$1" '%d%s%0*d' "$whole_part" "$sep" "$digits" "$fraction_part"
  fi
}
probability() {
  local small
  case $((RANDOM % 10)) in
    0) printf -v "$1" '%d' $((RANDOM % 3)) ;;
    1) printf -v "$1" '%d%s%de-%d' $((RANDOM % 9 + 1)) "$sep" $((RANDOM % 10)) $((RANDOM % 12)) ;;
    2) printf -v "$1" '1%s%d' "$sep" $((RANDOM % 10)) ;;
    *) local width=$((RANDOM % 5 + 1)); big small 100000; printf -v "$1" '0%s%0*d' "$sep" "$width" "$small" ;;
  esac
}
signed() {
  local sign=""
  ((RANDOM % 2)) && sign=-
  decimal "$1" "$2" "$3"
  printf -v "$1" '%s%s' "$sign" "${!1}"
}
bad_texts=("" "abc" "1e5000" "ä" "-" "$" "#" "1,,2" " 1" "99999999999")
random_case() {  # variable
  if ((RANDOM % 2)); then sep=,; else sep=.; fi
  local nB=$((RANDOM % 3000)) NGr=$((RANDOM % 600)) kP=$((RANDOM % 800))
  local nH=$((RANDOM % (NGr + 2)))
  ((RANDOM % 25 == 0)) && kP=$((1745 + RANDOM % 15))
  local pB kB MH kH muP pG kG xN muN sN lE xE
  probability pB
  kB=$((RANDOM % (nB + 3)))
  MH=$((RANDOM % (NGr + 2)))
  kH=$((RANDOM % (nH + 2)))
  decimal muP 300 3
  probability pG
  big kG 20000
  signed xN 20 4
  signed muN 10 3
  decimal sN 6 3
  decimal lE 5 4
  decimal xE 100 3
  local fields=(
    "Edit_n_BinVert=$nB" "Edit_p_BinVert=$pB" "Edit_k_BinVert=$kB"
    "Edit_M_Hyp=$MH" "Edit_NGross_Hyp=$NGr" "Edit_nHyp=$nH" "Edit_kHyp=$kH"
    "Edit_MuePoisson=$muP" "Edit_kPoisson=$kP"
    "Edit_p_GeoVert=$pG" "Edit_k_GeoVert=$kG"
    "Edit_xNormalVert=$xN" "Edit_MueNormalVert=$muN" "Edit_SigmNormalVert=$sN"
    "Edit_LambdaExpoVert=$lE" "Edit_xExpoVert=$xE"
  )
  if ((RANDOM % 8 == 0)); then
    local i=$((RANDOM % ${#fields[@]}))
    fields[i]="${fields[i]%%=*}=${bad_texts[RANDOM % ${#bad_texts[@]}]}"
  fi
  printf -v "$1" '%q ' "--sep=$sep" "${fields[@]}"
}
for ((i = 0; i < random_sets; i++)); do
  random_case generated
  cases+=("$generated")
done

# Both programs on every case; Wine runs as many cases at once as there are
# cores.
out="$build/transcripts"
rm -rf "$out"
mkdir -p "$out"
run_case() {  # index, program, name
  local words locale=C.UTF-8
  eval "words=(${cases[$1]})"
  if [[ "${words[0]:-}" == LC_ALL=* ]]; then
    locale="${words[0]#LC_ALL=}"
    words=("${words[@]:1}")
  fi
  local code=0
  LC_ALL="$locale" timeout 300 $2 "${words[@]}" >"$out/$1.$3.out" 2>"$out/$1.$3.err" || code=$?
  echo "$code" >"$out/$1.$3.code"
}
compare_started=$SECONDS
for i in "${!cases[@]}"; do
  run_case "$i" "$linux" linux
  run_case "$i" "wine $windows" windows &
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
done
wait

differing=0
for i in "${!cases[@]}"; do
  for part in out err code; do
    if ! cmp -s "$out/$i.linux.$part" "$out/$i.windows.$part"; then
      echo "test-windows: case $i differs in standard $part: ${cases[$i]:0:300}" >&2
      diff <(od -c "$out/$i.linux.$part") <(od -c "$out/$i.windows.$part") | head -20 >&2 || true
      differing=$((differing + 1))
      break
    fi
  done
done
errors=$(cat "$out"/*.linux.out | grep -c '^Fehler: ' || true)
boxes=$(cat "$out"/*.linux.out | grep -c '^Meldung: ' || true)
echo "test-windows: ${#cases[@]} cases (${table_cases} from the table, ${random_sets} random), $differing differing;" \
  "their transcripts hold $errors errors and $boxes message boxes;" \
  "comparison $((SECONDS - compare_started)) s, all $((SECONDS - started)) s"

# The window on a display of its own (a fresh wineserver draws on it), then
# the installer without one; the comparison's verdict comes after them.
e2e_started=$SECONDS
wineserver -k 2>/dev/null || true
bash tests/windows/window_e2e.sh "$build/win32/kalmira.exe" "$linux" "$build/window-e2e"
use_wine_driver null
version=$(sed -n 's/^project(kalmira VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bash tests/windows/msi_check.sh "$build" "$version"
echo "test-windows: window end to end and installer $((SECONDS - e2e_started)) s, all $((SECONDS - started)) s"
((differing == 0))
