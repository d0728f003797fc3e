#!/bin/sh
# This build's search, replay and window figures beside those of an older build, in
# one run on one machine, so that the load they share is the same:
#
#   bench/side-by-side.sh NEW_TREE OLD_TREE
#
# The trees are release builds with the benchmarks (NEW_TREE's bench_headless
# plays OLD_TREE's quinta too and checks its outputs are this build's).
# SOLVER_SECONDS (default 10) is each solver run's time.
set -eu

new=$1
old=$2
seconds=${SOLVER_SECONDS:-10}
scratch=$new/side-by-side
mkdir -p "$scratch"

# "playouts/s=12.3k/s" of one benchmark
rate() {
  "$1/bench/engine/bench_engine" --benchmark_filter="$2" 2>/dev/null |
    sed -n 's/.*playouts\/s=\([0-9.]*[kM]*\)\/s.*/\1/p'
}
# games a second of a timed solver run ("playouts (N a second)" before 1.1.0)
solver() {
  tree=$1
  shift
  rm -f "$scratch/s.game" "$scratch/s.script" "$scratch/s.png"
  "$tree/src/solver/quinta-solve" --time "$seconds" --level 3 -q -o "$scratch/s" "$@" |
    sed -En 's/.* (playouts|games) \(([0-9]+) (a second|games\/s)\).*/\2/p'
}

printf '%-44s %12s %12s\n' "" "this build" "before"
printf '%-44s %12s %12s\n' "uniform playouts a second, one core" \
  "$(rate "$new" BM_EngineRandom)" "$(rate "$old" BM_EngineRandom)"
printf '%-44s %12s %12s\n' "NRPA playouts a second, one core" \
  "$(rate "$new" BM_NrpaLevel1)" "$(rate "$old" BM_NrpaLevel1)"
for run in "1 shared:--threads 1" "8 shared:--threads 8" "8 independent:--threads 8 --independent"; do
  name=${run%%:*}
  flags=${run#*:}
  # shellcheck disable=SC2086
  printf '%-44s %12s %12s\n' "quinta-solve, $seconds s, $name, games/s" \
    "$(solver "$new" $flags)" "$(solver "$old" $flags)"
done
hint() {
  # The game's row: score, hints, median and slowest ms are its last fields.
  "$1/bench/engine/bench_engine_hint" | awk '/with its plan/ { print $(NF - 3), $(NF - 1) }'
}
set -- $(hint "$new")
newScore=$1 newMs=$2
set -- $(hint "$old")
printf '%-44s %12s %12s\n' "F1 followed at every move, seed 1: score" "$newScore" "$1"
printf '%-44s %12s %12s\n' "the hint's median answer, ms" "$newMs" "$2"
# The window's start picture: both programs at once, each on a virtual X
# server of its own, so that the machine's load weighs on both alike.
if command -v Xvfb >/dev/null; then
  "$(dirname "$0")/window/start_picture.sh" "$old/quinta" "$new/quinta" 10 3 >"$scratch/window.txt"
  median() { sed -n "$1s/.*: \([0-9.]*\) % (rounds: \(.*\))/\1/p" "$scratch/window.txt"; }
  rounds() { sed -n "$1s/.*(rounds: \(.*\))/\1/p" "$scratch/window.txt"; }
  printf '%-44s %12s %12s   (rounds: %s; %s)\n' "window, start picture, % of a core" \
    "$(median 3)" "$(median 2)" "$(rounds 3)" "$(rounds 2)"
else
  printf '%-44s %s\n' "window, start picture, % of a core" "skipped: no Xvfb"
fi
"$new/bench/headless/bench_headless" "$old/quinta" | tail -n 4
