#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its contents and that its
# dependencies resolve on this system (a simulated installation).
# Usage: package_check.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)
deb=$(ls "$out"/kalmira_*_amd64.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kalmira ./usr/bin/kalmira-calc ./usr/share/applications/org.kalmira.Kalmira.desktop \
         ./usr/share/metainfo/org.kalmira.Kalmira.metainfo.xml ./usr/share/man/man1/kalmira-calc.1; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "no dependency on Qt Widgets: $depends"
if [ "$(id -u)" -eq 0 ]; then
  apt-get install --simulate "$deb" >/dev/null || fail "the package's dependencies do not resolve"
fi
echo "1 passed, 0 failed"
