#!/usr/bin/env bash
# What a windowed quinta costs under a virtual X server: the time to its
# first frames, its peak resident memory and threads on the board, and the
# per cent of one core it uses over SECONDS (default 20) on each screen
# where it waits, during the start picture's colour cycling, and how long
# the pause animation takes with the fast-forward key held.
# Usage: bench/window/measure.sh [path/to/quinta] [SECONDS] [-- quinta options...]
# Needs Xvfb; xdotool and xwd for the fast-forward figure.
set -euo pipefail

quinta=${1:-build/release/quinta}
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
extra=("$@")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null || { echo "measure: Xvfb is not installed"; exit 0; }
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

sound_args=(--mute)
# start SCRIPT: the game in a fresh drive, fed SCRIPT
start() {
  rm -rf "$work/drive"
  mkdir -p "$work/drive"
  cp "$here"/data/QUINTA.P* "$work/drive/"
  printf '%b' "$1" >"$work/script.txt"
  (cd "$work" && DISPLAY=$display QUINTA_FRAME_LOG=${frame_log:-} exec "$quinta" "${sound_args[@]}" \
    --drive drive --script script.txt "${extra[@]}" >/dev/null 2>"$work/err.txt") &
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
# The program logs every picture it sends to the X server (QUINTA_FRAME_LOG):
# the wall clock in microseconds, the video mode and a digest of the pixels'
# colour indices. The start picture is there once a frame's digest is the
# one it keeps while its colours cycle. Five starts, the median of each.
firsts=() pictures=()
for _ in 1 2 3 4 5; do
  rm -f "$work/frames"
  t0=$(($(date +%s%N) / 1000))
  frame_log=$work/frames start ''
  sleep 1.5
  stop
  [ -s "$work/frames" ] || { echo "measure: no frame logged"; exit 1; }
  kept=$(tail -n1 "$work/frames" | cut -d' ' -f3)
  firsts+=($(awk -v t0="$t0" 'NR == 1 {print int(($1 - t0) / 1000)}' "$work/frames"))
  pictures+=($(awk -v t0="$t0" -v d="$kept" '$3 == d {print int(($1 - t0) / 1000); exit}' \
    "$work/frames"))
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
echo "  the first frame                   $(median "${firsts[@]}") ms after the start"
echo "  the start picture on the screen   $(median "${pictures[@]}") ms after the start" \
  "(runs: ${pictures[*]})"

echo "  CPU over ${seconds} s:"
measure "start picture (colour cycling)" '' 1
measure "title screen (a key)" 'wait 500\nkey enter\n' 3
measure "rules page (a key)" 'wait 500\nkey enter\nkey enter\nkey enter\n' 3
measure "game board (a click)" 'wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n' 3
measure "pause band (a key)" \
  'wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\nkey esc\n' 18
echo "  peak resident memory on the board ${hwm} MB, ${threads} threads"

# The speaker after a tone: a beep on the board (Ctrl+B twice: off, then on
# with a beep), then 30 s of waiting, with sound on and with --mute, side by
# side under SDL's dummy audio driver. A second after the beep the device is
# closed, so both should cost the same.
board='wait 500\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\nkey ctrl+b\nkey ctrl+b\n'
for sound in mute on; do
  sound_args=()
  [ "$sound" = mute ] && sound_args=(--mute)
  (seconds=30 && export SDL_AUDIODRIVER=dummy && measure "board after a beep, sound $sound" "$board" 5)
done
sound_args=(--mute)

if command -v xdotool >/dev/null && command -v xwd >/dev/null; then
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
