#!/usr/bin/env bash
# Runs every generator under tools/ into OUT_DIR and fails, naming the file,
# where its output is not the committed one: a generator changed without its
# files, or a file edited by hand.
#
#   check-generated.sh SOURCE_DIR OUT_DIR
set -euo pipefail

root=$(realpath "$1")
out=$(realpath -m "$2")
rm -rf "$out"
mkdir -p "$out"

status=0
# same WHAT MADE COMMITTED: the made file or folder must equal the committed one.
same() {
  if diff -r --brief "$2" "$3" >"$out/diff.txt" 2>&1; then
    echo "ok   $1"
  else
    echo "FAIL $1: differs from the committed files:" >&2
    cat "$out/diff.txt" >&2
    status=1
  fi
}

# The glyph tables and the machine's text font, written under a root of their own.
fonts=$out/fonts
mkdir -p "$fonts"/src/{fonts,display,machine}
python3 "$root"/tools/fonts/make_fonts.py "$fonts" >/dev/null
for f in src/fonts/latin_8x16.inc src/display/glyph_tables.cpp src/machine/textfont_data.cpp; do
  same "$f" "$fonts/$f" "$root/$f"
done

python3 "$root"/tools/hershey/make_fonts.py "$out"/fonts_data.cpp >/dev/null
same src/platform/graphics/fonts_data.cpp "$out"/fonts_data.cpp "$root"/src/platform/graphics/fonts_data.cpp

python3 "$root"/tools/artwork/make_artwork.py --out "$out"/data >/dev/null
for f in QUINTA.PCZ QUINTAEN.PCZ QUINTA.PFT; do
  same "data/$f" "$out/data/$f" "$root/data/$f"
done

python3 "$root"/tools/artwork/make_icons.py "$out"/icons >/dev/null
for f in "$out"/icons/*; do
  same "packaging/icons/${f##*/}" "$f" "$root/packaging/icons/${f##*/}"
done

# The seeds' generator writes beside its own folder: a copy of it, with the files it reads.
seeds=$out/seeds
mkdir -p "$seeds"/tools/seeds
cp "$root"/tools/seeds/make_seeds.py "$seeds"/tools/seeds/
ln -s "$root"/data "$seeds"/data
ln -s "$root"/docs "$seeds"/docs
python3 "$seeds"/tools/seeds/make_seeds.py >/dev/null
same fuzz/corpus "$seeds"/fuzz/corpus "$root"/fuzz/corpus

exit $status
