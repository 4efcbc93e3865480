#!/usr/bin/env bash
# Installs the build into a folder of its own and checks what a desktop needs:
# both programs, the launcher, the icons, AppStream metadata a validator
# accepts, the manual pages, the copyright file and changelog, and a working
# kalmira-calc from there.
# Usage: install_check.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
# scripts/run.sh builds kalmira and kalmira-calc alone; an installation after
# it needs the compressed manual pages made with them.
if [ -f "$build/build.ninja" ]; then
  # grep reads the whole list: with -q it would stop at the match, and ninja,
  # still writing, would end on a broken pipe that pipefail counts.
  ninja -C "$build" -t inputs kalmira | grep -x compressed_docs >/dev/null \
    || fail "building kalmira does not make the compressed manual pages"
fi
for f in bin/kalmira bin/kalmira-calc \
         share/applications/org.kalmira.Kalmira.desktop \
         share/metainfo/org.kalmira.Kalmira.metainfo.xml \
         share/icons/hicolor/24x24/apps/kalmira.png \
         share/icons/hicolor/scalable/apps/kalmira.svg \
         share/man/man1/kalmira.1.gz share/man/man1/kalmira-calc.1.gz \
         share/doc/kalmira/copyright share/doc/kalmira/changelog.gz \
         share/kalmira/kalmira-hilfe.html; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
desktop-file-validate "$prefix/share/applications/org.kalmira.Kalmira.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.kalmira.Kalmira.metainfo.xml" >/dev/null \
  || fail "AppStream metadata refused"
file_type=$(head -c 24 "$prefix/share/icons/hicolor/24x24/apps/kalmira.png" | od -An -tx1 | tr -d ' \n')
# PNG signature, IHDR of 24 x 24, 8 bits per channel, colour type 6 (true colour with alpha)
[ "${file_type:0:16}" = "89504e470d0a1a0a" ] || fail "the 24 x 24 icon is no PNG"
ihdr=$(od -An -tx1 -j16 -N10 "$prefix/share/icons/hicolor/24x24/apps/kalmira.png" | tr -d ' \n')
[ "$ihdr" = "00000018000000180806" ] || fail "the icon is not 24 x 24 true colour ($ihdr)"
# The initial texts' mean, 20 * 0.7 = 14 by hand.
[ "$("$prefix/bin/kalmira-calc" --sep=, | head -1)" = "Edit_mue_BinVert=14" ] || fail "installed kalmira-calc"
echo "1 passed, 0 failed"
