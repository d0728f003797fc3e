#!/usr/bin/env bash
# Kills the game with SIGKILL while it saves a new high-score table, first
# before every change it makes to the disk, then at random moments with the
# changes slowed down, and checks every time that QUINTA.HSC is whole: the
# old 360 bytes or the new 360 bytes, nothing else.
set -uo pipefail
quinta=$1
data=$2
here=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

fresh() {  # a drive with the pictures and the old table
  rm -rf "$tmp/drive" && mkdir -p "$tmp/drive" && cp "$data"/QUINTA.P* "$tmp/drive/"
  [ -n "${1:-}" ] && cp "$1" "$tmp/drive/QUINTA.HSC"
  return 0
}
play() {  # script [env...]: runs a whole game on the drive, prints the status
  local script=$1
  shift
  env "$@" "$quinta" --headless --drive "$tmp/drive" --script "$script" --idle-limit 2000 \
    > /dev/null 2>&1
  echo $?
}

# The old table, and the new one that a finished run saves over it.
fresh
[ "$(play "$here/game_old.txt")" = 0 ] || fail "the first game did not end normally"
cp "$tmp/drive/QUINTA.HSC" "$tmp/old.hsc"
fresh "$tmp/old.hsc"
[ "$(play "$here/game_new.txt")" = 0 ] || fail "the second game did not end normally"
cp "$tmp/drive/QUINTA.HSC" "$tmp/new.hsc"
[ "$(stat -c %s "$tmp/old.hsc")" = 360 ] && [ "$(stat -c %s "$tmp/new.hsc")" = 360 ] ||
  fail "a saved table is not 360 bytes"
cmp -s "$tmp/old.hsc" "$tmp/new.hsc" && fail "the second game did not change the table"

kills=0
check() {  # what: the table on disk must be the old or the new one
  local f="$tmp/drive/QUINTA.HSC"
  [ -f "$f" ] || fail "$1: no high-score file left"
  cmp -s "$f" "$tmp/old.hsc" || cmp -s "$f" "$tmp/new.hsc" ||
    fail "$1: the file is neither table ($(stat -c %s "$f") bytes)"
}

# Before every change to the disk, in turn, until the run no longer reaches it.
n=1
while :; do
  fresh "$tmp/old.hsc"
  status=$(play "$here/game_new.txt" QUINTA_KILL_AT_CHANGE=$n)
  check "killed before change $n"
  if [ "$status" = 0 ]; then
    cmp -s "$tmp/drive/QUINTA.HSC" "$tmp/new.hsc" || fail "a run that was not killed lost the new table"
    break
  fi
  [ "$status" = 137 ] || fail "change $n: exit status $status"
  kills=$((kills + 1))
  # A later game still saves, whatever the crash left behind.
  status=$(play "$here/game_new.txt")
  [ "$status" = 0 ] || fail "after the kill at change $n the next game ended with $status"
  check "the game after the kill at change $n"
  n=$((n + 1))
  [ $n -le 200 ] || fail "more than 200 changes to the disk in one game"
done
[ $kills -ge 3 ] || fail "only $kills changes to the disk in saving a table"
steps=$kills

# At random moments, with every change slowed down so that kills land inside it.
delay=4000
start=$(date +%s%N)
fresh "$tmp/old.hsc"
play "$here/game_new.txt" QUINTA_CHANGE_DELAY_US=$delay > /dev/null
span=$((($(date +%s%N) - start) / 1000))  # microseconds of a whole slowed run
RANDOM=7
for i in $(seq 1 400); do
  fresh "$tmp/old.hsc"
  QUINTA_CHANGE_DELAY_US=$delay "$quinta" --headless --drive "$tmp/drive" \
    --script "$here/game_new.txt" --idle-limit 2000 > /dev/null 2>&1 &
  pid=$!
  at=$(((RANDOM * 32768 + RANDOM) % (span + 1)))
  sleep "$((at / 1000000)).$(printf %06d $((at % 1000000)))"
  kill -9 $pid 2> /dev/null && kills=$((kills + 1))
  wait $pid 2> /dev/null
  check "killed after ${at} us"
done
# A read-only table stays read-only and whole, whenever the run is killed:
# before each change it makes to the disk, and at random moments of the start.
readonly_kills=0
ro_check() {
  check "$1"
  [ "$(stat -c %a "$tmp/drive/QUINTA.HSC")" = 444 ] || fail "$1: the read-only table became writable"
  cmp -s "$tmp/drive/QUINTA.HSC" "$tmp/old.hsc" || fail "$1: the read-only table changed"
}
n=1
while :; do
  fresh "$tmp/old.hsc" && chmod 444 "$tmp/drive/QUINTA.HSC"
  status=$(play "$here/game_new.txt" QUINTA_KILL_AT_CHANGE=$n)
  ro_check "read-only table, killed before change $n"
  [ "$status" = 74 ] && break  # not saved, and said
  [ "$status" = 137 ] || fail "read-only table, change $n: exit status $status"
  readonly_kills=$((readonly_kills + 1))
  n=$((n + 1))
  [ $n -le 200 ] || fail "more than 200 changes to the disk with a read-only table"
done
start=$(date +%s%N)
fresh "$tmp/old.hsc" && chmod 444 "$tmp/drive/QUINTA.HSC"
play "$here/game_new.txt" QUINTA_CHANGE_DELAY_US=$delay > /dev/null
span=$((($(date +%s%N) - start) / 1000))
for i in $(seq 1 60); do
  fresh "$tmp/old.hsc" && chmod 444 "$tmp/drive/QUINTA.HSC"
  QUINTA_CHANGE_DELAY_US=$delay "$quinta" --headless --drive "$tmp/drive" \
    --script "$here/game_new.txt" --idle-limit 2000 > /dev/null 2>&1 &
  pid=$!
  at=$(((RANDOM * 32768 + RANDOM) % (span / 2 + 1)))  # the first half: the start
  sleep "$((at / 1000000)).$(printf %06d $((at % 1000000)))"
  kill -9 $pid 2> /dev/null && readonly_kills=$((readonly_kills + 1))
  wait $pid 2> /dev/null
  ro_check "read-only table, killed after ${at} us"
done
echo "read-only table read-only and whole after $readonly_kills kills"
echo "high scores whole after $kills kills ($steps before each change, the rest at random moments)"
