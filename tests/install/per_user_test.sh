#!/usr/bin/env bash
# Installs into a temporary prefix and runs the installed game with no
# --drive: it must make the per-user folder, find the installed pictures and
# keep the high scores there.
set -euo pipefail
build=$1
script=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log"
# What only a Debian package holds stays out of a plain prefix; the rest of the
# documents go in.
for f in share/doc/quinta/changelog.Debian.gz share/lintian; do
  [ ! -e "$tmp/prefix/$f" ] || { echo "FAIL: a plain install put in $f"; exit 1; }
done
for f in copyright README.md.gz NEWS.gz; do
  [ -f "$tmp/prefix/share/doc/quinta/$f" ] || { echo "FAIL: a plain install lacks $f"; exit 1; }
done
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg"
mkdir -p "$HOME"
cd "$tmp"
status=0
"$tmp/prefix/games/quinta" --headless --script "$script" --shots "$tmp/shots" \
  > "$tmp/out.txt" 2> "$tmp/err.txt" || status=$?

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$tmp/out.txt"; echo "--- stderr"; cat "$tmp/err.txt"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
[ -d "$XDG_DATA_HOME/quinta" ] || fail "no per-user folder"
[ -f "$XDG_DATA_HOME/quinta/QUINTA.HSC" ] || fail "no high-score file in the per-user folder"
[ "$(stat -c %s "$XDG_DATA_HOME/quinta/QUINTA.HSC")" -eq 360 ] || fail "high-score file is not 360 bytes"
# The start picture was found in the installed share/games/quinta: a 320 x 200 screen.
[ -f "$tmp/shots/start.png" ] || fail "no shot of the start picture"
size=$(od -An -tu1 -j16 -N8 "$tmp/shots/start.png" |
  awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
[ "$size" = "320 200" ] || fail "start picture shot is $size, not 320 200"
grep -q "Thanks for playing QUINTA" "$tmp/out.txt" || fail "no farewell line"
# Nothing was written next to the installed pictures or into the current folder.
[ ! -e "$tmp/prefix/share/games/quinta/QUINTA.HSC" ] || fail "high scores written into the installation"
[ ! -e "$tmp/QUINTA.HSC" ] || fail "high scores written into the current folder"
echo "per-user folder, installed pictures and high scores: ok"
