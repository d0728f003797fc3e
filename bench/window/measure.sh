#!/usr/bin/env bash
# What a windowed quinta costs under a virtual X server: the time to its
# first frames, its peak resident memory and threads on the board, and the
# per cent of one core it uses over SECONDS (default 20) on each screen
# where it waits, during the start picture's colour cycling, and how long
# the pause animation takes with the fast-forward key held.
# Usage: bench/window/measure.sh [path/to/quinta] [SECONDS] [-- quinta options...]
# Needs Xvfb and xwd; xdotool for the fast-forward figure.
set -euo pipefail

quinta=${1:-build/release/quinta}
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
extra=("$@")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null || { echo "measure: Xvfb is not installed"; exit 0; }
command -v xwd >/dev/null || { echo "measure: xwd is not installed"; exit 0; }
[ -x "$quinta" ] || { echo "measure: no program at $quinta (build it first)"; exit 1; }
quinta=$(cd "$(dirname "$quinta")" && pwd)/$(basename "$quinta")

work=$(mktemp -d)
game=
server=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"
# Settings of this run stay in the scratch folder.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ms_now() { echo $(($(date +%s%N) / 1000000)); }

# Whether the X server's screen has anything but black on it.
drawn() {
  xwd -root -silent -display "$display" >"$work/screen.xwd" 2>/dev/null || return 1
  local header colours
  header=$(od -An -tu4 --endian=big -N4 "$work/screen.xwd" | tr -d ' ')
  colours=$(od -An -tu4 --endian=big -j76 -N4 "$work/screen.xwd" | tr -d ' ')
  [ "$(tail -c +$((header + colours * 12 + 1)) "$work/screen.xwd" | tr -d '\000' | head -c1 |
    wc -c)" -gt 0 ]
}

# start SCRIPT: the game in a fresh drive, fed SCRIPT
start() {
  rm -rf "$work/drive"
  mkdir -p "$work/drive"
  cp "$here"/data/QUINTA.P* "$work/drive/"
  printf '%b' "$1" >"$work/script.txt"
  (cd "$work" && DISPLAY=$display exec "$quinta" --mute --drive drive --script script.txt \
    "${extra[@]}" >/dev/null 2>"$work/err.txt") &
  game=$!
}
stop() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=
}

# name | script that brings the program to the screen | seconds to get there
measure() {
  local name=$1 before after
  start "$2"
  sleep "$3"
  before=$(cpu_ticks "$game")
  sleep "$seconds"
  after=$(cpu_ticks "$game")
  if [ "$name" = "game board (a click)" ]; then
    hwm=$(awk '/VmHWM/ {print $2 / 1024}' "/proc/$game/status")
    threads=$(awk '/Threads/ {print $2}' "/proc/$game/status")
  fi
  stop
  awk -v n="$name" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "  %-30s %5.2f %% of one core\n", n, 100 * t / hz / s }'
}

echo "quinta ${extra[*]} under Xvfb 1280 x 1024:"
start ''
t0=$(ms_now)
until drawn; do sleep 0.005; done
first=$(($(ms_now) - t0))
stop
echo "  the start picture on the screen   ${first} ms after the start (to within ~30 ms)"

echo "  CPU over ${seconds} s:"
measure "start picture (colour cycling)" '' 1
measure "title screen (a key)" 'wait 500\nkey enter\n' 3
measure "rules page (a key)" 'wait 500\nkey enter\nkey enter\nkey enter\n' 3
measure "game board (a click)" 'wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n' 3
measure "pause band (a key)" \
  'wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\nkey esc\n' 18
echo "  peak resident memory on the board ${hwm} MB, ${threads} threads"

if command -v xdotool >/dev/null; then
  # The pause animation with Alt+F12 held: until the band waits for its key
  # (the game's own screenshot of it then matches the final picture).
  start 'wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\n'
  sleep 3
  DISPLAY=$display xdotool key Escape
  t0=$(ms_now)
  DISPLAY=$display xdotool keydown alt+F12
  # The band came at the first of two captures in a row that are the same.
  prev= since=
  while :; do
    at=$(ms_now)
    xwd -root -silent -display "$display" | md5sum >"$work/now"
    if [ "$(cat "$work/now")" = "$prev" ]; then break; fi
    prev=$(cat "$work/now")
    since=$at
    sleep 0.02
  done
  took=$((since - t0))
  DISPLAY=$display xdotool keyup alt+F12
  stop
  echo "  pause animation with Alt+F12 held ${took} ms, to within ~0.1 s (without it about 13,600 ms)"
fi
