#!/usr/bin/env bash
# CPU used by a windowed quinta that waits for the player, under a virtual X
# server: per cent of one core over SECONDS (default 10) on three screens.
# Usage: bench/window/idle_cpu.sh [path/to/quinta] [SECONDS]
set -euo pipefail

quinta=${1:-build/release/quinta}
seconds=${2:-10}
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed"; exit 0; }
[ -x "$quinta" ] || { echo "idle_cpu: no program at $quinta (build it first)"; exit 1; }
quinta=$(cd "$(dirname "$quinta")" && pwd)/$(basename "$quinta")

work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# name | script that brings the program to the screen where it waits
measure() {
  local name=$1 script=$2
  cp "$here"/data/QUINTA.P* "$work/" 2>/dev/null || true
  printf '%b' "$script" >"$work/script.txt"
  (cd "$work" && DISPLAY=$display exec "$quinta" --mute --scale 2 --script script.txt \
    >/dev/null 2>&1) &
  game=$!
  sleep 3  # start-up and the screens before
  local before after
  before=$(cpu_ticks "$game")
  sleep "$seconds"
  after=$(cpu_ticks "$game")
  kill "$game"
  wait "$game" 2>/dev/null || true
  game=
  awk -v n="$name" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "%-28s %5.2f %% of one core\n", n, 100 * t / hz / s }'
}

echo "quinta waiting for the player for ${seconds} s under Xvfb:"
measure "title screen (a key)" 'wait 1000\nkey enter\n'
measure "rules page (a key)" 'wait 1000\nkey enter\nkey enter\nkey enter\n'
measure "game board (a click)" 'wait 1000\nkey enter\nkey enter\nkey enter\nkey enter\nkey enter\n'
