#!/usr/bin/env bash
# The start picture's colour cycling, two builds side by side: each program
# runs at the same time as the other, on a virtual X server of its own, so
# the machine's load weighs on both alike; the per cent of one core over
# SECONDS (default 20), ROUNDS times (default 3), then the medians.
# Usage: bench/window/start_picture.sh OLD NEW [SECONDS] [ROUNDS] [-- quinta options...]
# (OLD and NEW: paths of two quinta programs, say main's release build and this one's)
set -euo pipefail

old=${1:?usage: start_picture.sh OLD NEW [SECONDS] [ROUNDS] [-- options]}
new=${2:?usage: start_picture.sh OLD NEW [SECONDS] [ROUNDS] [-- options]}
seconds=${3:-20}
rounds=${4:-3}
shift $(($# < 4 ? $# : 4))
[ "${1:-}" = "--" ] && shift
extra=("$@")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v Xvfb >/dev/null || { echo "start_picture: Xvfb is not installed"; exit 0; }
for q in "$old" "$new"; do
  [ -x "$q" ] || { echo "start_picture: no program at $q"; exit 1; }
done
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
old=$(absolute "$old")
new=$(absolute "$new")

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# serve NAME: a server 1280 x 1024 (so the window is 1280 x 960); its display in NAME/display
serve() {
  mkdir -p "$work/$1"
  exec 3>"$work/$1/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/$1/display" ] && break; sleep 0.05; done
}
serve old
serve new

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# run NAME PROGRAM: the game on the start picture, its pid in the variable game
run() {
  local dir=$work/$1
  rm -rf "$dir/drive" "$dir/config"
  mkdir -p "$dir/drive"
  cp "$here"/data/QUINTA.P* "$dir/drive/"
  printf 'wait 3600000\nquit\n' >"$dir/script.txt"
  (cd "$dir" && DISPLAY=":$(head -n1 display)" XDG_CONFIG_HOME=$dir/config exec "$2" --mute \
    --drive drive --script script.txt "${extra[@]}" >/dev/null 2>&1) &
  game=$!
  pids+=($game)
}

olds=() news=()
for _ in $(seq "$rounds"); do
  run old "$old"
  a=$game
  run new "$new"
  b=$game
  sleep 2
  for p in "$a" "$b"; do
    [ -d "/proc/$p" ] || { echo "start_picture: a program ended at its start (an option it does not know?)"; exit 1; }
  done
  a0=$(cpu_ticks "$a") b0=$(cpu_ticks "$b")
  sleep "$seconds"
  a1=$(cpu_ticks "$a") b1=$(cpu_ticks "$b")
  kill "$a" "$b"
  wait "$a" "$b" 2>/dev/null || true
  olds+=($(awk -v t=$((a1 - a0)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'))
  news+=($(awk -v t=$((b1 - b0)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
echo "start picture's colour cycling, per cent of one core over ${seconds} s (${extra[*]:-defaults}):"
echo "  $old: $(median "${olds[@]}") % (rounds: ${olds[*]})"
echo "  $new: $(median "${news[@]}") % (rounds: ${news[*]})"
