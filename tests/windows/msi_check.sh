#!/usr/bin/env bash
# The installer under Wine: the build's (kalmira_msi) and a newer one of the
# same files; the first installed without a user interface, its files,
# Start-menu shortcut and uninstall entry checked, kalmira.exe started from where it was
# installed and closed again (exit code 0); the newer one installed over it
# (it must replace it: one uninstall entry, the newer version); then
# uninstalled, leaving nothing behind.
# Expects WINEPREFIX set; the window needs no display (Wine's null driver
# does).
# Usage: msi_check.sh BUILD_FOLDER VERSION   (run from the source folder)
set -euo pipefail
build=$1
version=$2
out="$build/msi"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "msi-check: FAIL: $*" >&2; exit 1; }

# The installer as the build makes it (kalmira_msi), and a newer one of the
# same files.
cmake --build "$build" --target kalmira_msi >"$out/build.log"
cp "$build/kalmira-$version.msi" "$out/kalmira.msi"
newer="${version%.*}.$((${version##*.} + 1))"
wixl -a x64 -D Version="$newer" -D Files="$build/msi-files" -o "$out/kalmira-newer.msi" \
  packaging/windows/kalmira.wxs 2>"$out/wixl.log"
msibuild "$out/kalmira-newer.msi" -s "Kalmira: Wahrscheinlichkeitsverteilungen" Kalmira "x64;1031"

# 0. German: the summary information's language is the product's, 1031, and
# its texts are German.
summary=$(msiinfo suminfo "$out/kalmira.msi")
grep -qx 'Template: x64;1031' <<<"$summary" || fail "the installer's language is not German (1031): $(grep Template <<<"$summary")"
[ "$(msiinfo export "$out/kalmira.msi" Property | awk '$1 == "ProductLanguage" { print $2 }' | tr -d '\r')" = 1031 ] ||
  fail "the product language is not 1031"
grep -q '^Comments: Dieses Installationsprogramm' <<<"$summary" || fail "the installer's comments are not German"

product_code() { msiinfo export "$1" Property | awk '$1 == "ProductCode" { print $2 }' | tr -d '\r'; }
uninstall_key() { echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"; }
has_key() { wine reg query "$1" >/dev/null 2>&1; }
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Kalmira"
shortcuts() { find "$drive_c/ProgramData" "$drive_c/users" -name Kalmira.lnk -path "*Start Menu/Programs*" 2>/dev/null; }

# 1. Installed for the machine.
wine msiexec /i "$(winepath -w "$out/kalmira.msi")" /qn || fail "installing ended with $?"
[ -f "$installed/kalmira.exe" ] && [ -f "$installed/kalmira-calc.exe" ] || fail "the programs are not in $installed"
# Hilfe opens the help page beside the program.
cmp -s "$installed/kalmira-hilfe.html" data/kalmira-hilfe.html || fail "no help page beside kalmira.exe"
cmp -s "$installed/kalmira.exe" "$build/msi-files/kalmira.exe" || fail "the installed kalmira.exe is not the one built"
[ -n "$(shortcuts)" ] || fail "no Start-menu shortcut"
first=$(product_code "$out/kalmira.msi")
[ "$(wine reg query "$(uninstall_key "$first")" /v DisplayVersion 2>/dev/null | awk '/DisplayVersion/ { print $3 }' | tr -d '\r')" = "$version" ] ||
  fail "no uninstall entry for version $version"

# 2. The installed window starts, and ends with exit code 0 when closed
# (taskkill without /f asks its window to close).
wine "$installed/kalmira.exe" &
app=$!
for _ in $(seq 100); do
  wine taskkill /im kalmira.exe >/dev/null 2>&1 || true
  kill -0 "$app" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$app" 2>/dev/null && { kill "$app"; fail "the installed kalmira.exe did not close"; }
code=0
wait "$app" || code=$?
[ "$code" -eq 0 ] || fail "the installed kalmira.exe ended with $code"
results=$(wine "$installed/kalmira-calc.exe" --sep=,)
# The initial texts' mean, 20 * 0.7 = 14 by hand.
[ "${results%%$'\n'*}" = "Edit_mue_BinVert=14" ] || fail "the installed kalmira-calc.exe does not calculate"

# 3. The newer installer replaces the older one.
wine msiexec /i "$(winepath -w "$out/kalmira-newer.msi")" /qn || fail "installing the newer version ended with $?"
second=$(product_code "$out/kalmira-newer.msi")
has_key "$(uninstall_key "$first")" && fail "the older version is still installed beside the newer one"
has_key "$(uninstall_key "$second")" || fail "no uninstall entry for the newer version"

# 4. Uninstalled: nothing left behind.
wine msiexec /x "$(winepath -w "$out/kalmira-newer.msi")" /qn || fail "uninstalling ended with $?"
[ ! -e "$installed" ] || fail "$installed is left behind"
[ -z "$(shortcuts)" ] || fail "the Start-menu shortcut is left behind"
has_key "$(uninstall_key "$second")" && fail "the uninstall entry is left behind"
has_key 'HKLM\Software\Kalmira' && fail "HKLM\\Software\\Kalmira is left behind"
echo "msi-check: passed"
