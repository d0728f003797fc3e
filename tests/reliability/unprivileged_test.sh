#!/usr/bin/env bash
# The player without the rights of the folder's or the table's owner. A
# writable QUINTA.HSC in a folder where the player may make no file (a shared
# table, a folder made read-only): the new entry is still saved, in place. A
# read-only table, in a folder the player may write or not, and another
# user's table: never replaced, no mode changed, and the player told (74).
# Only a player without root's rights shows it, so under root the game runs
# as nobody; without a way to do so the test says why and skips.
set -uo pipefail
quinta=$1
data=$2
here=$3
tmp=$(mktemp -d /tmp/quinta-unprivileged-XXXXXX)
trap 'chmod -R u+w "$tmp" 2> /dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
chmod 755 "$tmp"
cp "$here/game_old.txt" "$here/game_new.txt" "$tmp/"
chmod 644 "$tmp"/game_*.txt

as_player=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv > /dev/null || skip "no setpriv to run the game as nobody"
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  "${as_player[@]}" test -x "$quinta" ||
    skip "nobody cannot run $quinta (a folder on its way is closed to others)"
fi

play() {  # drive script [as...]: runs a whole game, prints the status
  local drive=$1 script=$2
  shift 2
  "$@" "$quinta" --headless --drive "$drive" --script "$script" --idle-limit 2000 \
    > /dev/null 2> "$tmp/err.txt"
  echo $?
}
fresh() {  # a drive with the pictures and, when given, a table
  rm -rf "$tmp/drive" && mkdir -p "$tmp/drive" && cp "$data"/QUINTA.P* "$tmp/drive/"
  chmod 644 "$tmp"/drive/QUINTA.P*
  [ -n "${1:-}" ] && cp "$1" "$tmp/drive/QUINTA.HSC"
  return 0
}

# The old table and the new one, saved the ordinary way.
fresh
[ "$(play "$tmp/drive" "$tmp/game_old.txt")" = 0 ] || fail "the first game did not end normally"
cp "$tmp/drive/QUINTA.HSC" "$tmp/old.hsc"
fresh "$tmp/old.hsc"
[ "$(play "$tmp/drive" "$tmp/game_new.txt")" = 0 ] || fail "the second game did not end normally"
cp "$tmp/drive/QUINTA.HSC" "$tmp/new.hsc"
cmp -s "$tmp/old.hsc" "$tmp/new.hsc" && fail "the second game did not change the table"

# The folder takes no new file from the player; the table may be written.
fresh "$tmp/old.hsc"
chmod 666 "$tmp/drive/QUINTA.HSC"
chmod 555 "$tmp/drive"
if "${as_player[@]}" touch "$tmp/drive/probe" 2> /dev/null; then
  skip "this user may make files in a read-only folder"
fi
status=$(play "$tmp/drive" "$tmp/game_new.txt" "${as_player[@]}")
[ "$status" = 0 ] || fail "the game in the read-only folder ended with $status: $(cat "$tmp/err.txt")"
cmp -s "$tmp/drive/QUINTA.HSC" "$tmp/new.hsc" || fail "the new entry was not saved in place"
[ "$(stat -c %a "$tmp/drive/QUINTA.HSC")" = 666 ] || fail "the table lost its mode"
[ "$(ls -A "$tmp/drive" | grep -v '^QUINTA\.P' | grep -vc '^games$')" = 1 ] || fail "files left behind: $(ls -A "$tmp/drive")"
chmod 755 "$tmp/drive"

# No table yet in that folder: none is made, and nothing is left behind.
fresh
chmod 555 "$tmp/drive"
status=$(play "$tmp/drive" "$tmp/game_new.txt" "${as_player[@]}")
[ "$status" = 74 ] || fail "the game in the read-only folder without a table ended with $status"
grep -q "not saved: $tmp/drive/QUINTA.HSC" "$tmp/err.txt" || fail "the player was not told: $(cat "$tmp/err.txt")"
[ "$(ls -A "$tmp/drive" | grep -v '^QUINTA\.P' | grep -vc '^games$')" = 0 ] || fail "files left behind: $(ls -A "$tmp/drive")"
chmod 755 "$tmp/drive"

# A table that must stay as it is: its bytes, mode, owner and file (never
# replaced by a new one), and the player told.
kept() {  # what
  local f="$tmp/drive/QUINTA.HSC"
  [ "$status" = 74 ] || fail "$1: the game ended with $status: $(cat "$tmp/err.txt")"
  grep -q "not saved: $f" "$tmp/err.txt" || fail "$1: the player was not told: $(cat "$tmp/err.txt")"
  cmp -s "$f" "$tmp/old.hsc" || fail "$1: the table was written"
  [ "$(stat -c '%a %u %i' "$f")" = "$before" ] ||
    fail "$1: the table was replaced or changed its mode ($before, now $(stat -c '%a %u %i' "$f"))"
  [ "$(ls -A "$tmp/drive" | grep -v '^QUINTA\.P' | grep -vc '^games$')" = 1 ] || fail "$1: files left behind: $(ls -A "$tmp/drive")"
}
player=$(id -u)
[ ${#as_player[@]} -gt 0 ] && player=65534

# The player's own table, read-only, in a folder the player may write.
fresh "$tmp/old.hsc"
chmod 444 "$tmp/drive/QUINTA.HSC"
chown "$player:" "$tmp/drive" "$tmp/drive/QUINTA.HSC" 2> /dev/null || chown "$player" "$tmp/drive" "$tmp/drive/QUINTA.HSC"
before=$(stat -c '%a %u %i' "$tmp/drive/QUINTA.HSC")
status=$(play "$tmp/drive" "$tmp/game_new.txt" "${as_player[@]}")
kept "a read-only table"
chown "$(id -u)" "$tmp/drive"

# The same table in a folder the player may not write.
fresh "$tmp/old.hsc"
chmod 444 "$tmp/drive/QUINTA.HSC"
chown "$player" "$tmp/drive/QUINTA.HSC"
chmod 555 "$tmp/drive"
before=$(stat -c '%a %u %i' "$tmp/drive/QUINTA.HSC")
status=$(play "$tmp/drive" "$tmp/game_new.txt" "${as_player[@]}")
kept "a read-only table in a read-only folder"
chmod 755 "$tmp/drive"

# Another user's table, writable by its owner only, in a folder the player
# may write: the player may replace neither it nor its name.
if [ ${#as_player[@]} -gt 0 ]; then
  fresh "$tmp/old.hsc"
  chmod 644 "$tmp/drive/QUINTA.HSC"
  chown "$player" "$tmp/drive"
  before=$(stat -c '%a %u %i' "$tmp/drive/QUINTA.HSC")
  status=$(play "$tmp/drive" "$tmp/game_new.txt" "${as_player[@]}")
  kept "another user's table"
  chown "$(id -u)" "$tmp/drive"
  echo "unprivileged (as nobody): the entry saved in place in a read-only folder, none made there without a table; a read-only table, one in a read-only folder and another user's table kept"
else
  echo "unprivileged (as $(id -un)): the entry saved in place in a read-only folder, none made there without a table; a read-only table and one in a read-only folder kept; another user's table not tried (no other user to be)"
fi
