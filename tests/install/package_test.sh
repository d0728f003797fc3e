#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what it holds.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log") || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/*.deb)
dpkg-deb -c "$deb" > "$tmp/contents"
for f in ./usr/bin/quinta ./usr/share/quinta/QUINTA.PFT ./usr/share/quinta/QUINTA.PCZ \
         ./usr/share/applications/quinta.desktop ./usr/share/icons/hicolor/48x48/apps/quinta.png \
         ./usr/share/icons/hicolor/256x256/apps/quinta.png ./usr/share/man/man6/quinta.6.gz \
         ./usr/share/doc/quinta/LICENSE; do
  grep -q " $f\$" "$tmp/contents" || fail "package lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "package does not depend on SDL2"
dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/quinta.desktop"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$tmp/root/usr/share/man/man6/quinta.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
# The packaged program runs from where the package puts it, with the pictures
# it brings and a player's own folder.
mkdir -p "$tmp/home"
status=0
HOME="$tmp/home" XDG_DATA_HOME= "$tmp/root/usr/bin/quinta" --headless --script "$2" \
  > "$tmp/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/out.txt"; fail "the packaged program ended with $status"; }
grep -q "Thanks for playing QUINTA" "$tmp/out.txt" || fail "the packaged program said no farewell"
[ -f "$tmp/home/.local/share/quinta/QUINTA.HSC" ] || fail "the packaged program kept no high scores"
echo "package: ok ($(basename "$deb"))"
