#!/usr/bin/env bash
# The manual pages tell what the programs do: every option --help lists is
# described under OPTIONS and no other, and FILES names every file the game
# reads or writes.
set -euo pipefail
quinta=$1
solver=$2
pages=$3
fail=0
say() {
  echo "FAIL: $*"
  fail=1
}

# The options that open a line of --help ("  -h, --help", "      --wide").
help_options() {
  "$1" --help | sed -nE 's/^ +(-[a-z], )?(--[a-z-]+).*/\2/p' | sort -u
}
# The options in the tags of the OPTIONS section (the line after each .TP).
page_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' |
    grep -oE -- '--[a-z-]+' | sort -u
}

for pair in "$quinta:quinta.6" "$solver:quinta-solve.6"; do
  program=${pair%%:*}
  page=$pages/${pair#*:}
  help=$(help_options "$program")
  described=$(page_options "$page")
  [ -n "$help" ] || say "no options read from $program --help"
  missing=$(comm -23 <(echo "$help") <(echo "$described"))
  extra=$(comm -13 <(echo "$help") <(echo "$described"))
  [ -z "$missing" ] || say "${pair#*:} lacks under OPTIONS: $(echo $missing)"
  [ -z "$extra" ] || say "${pair#*:} describes what --help does not list: $(echo $extra)"
done

files=$(sed -n '/^\.SH FILES/,/^\.SH /p' "$pages/quinta.6" | sed 's/\\-/-/g')
for name in QUINTA.HSC QUINTA.PCZ QUINTA.PFT QUINTA.1FO XJ-S.1FO GRPILOTE.1FO quinta.conf games/ \
  screenshots/; do
  grep -qF -- "$name" <<< "$files" || say "quinta.6 names no $name under FILES"
done
[ "$fail" = 0 ] && echo "manual pages: ok"
exit "$fail"
