#!/bin/sh
# The solver's ways of searching, side by side: one search whose top level
# is shared by the threads (the default), a search of its own on every
# thread (--independent), and the shared search with spare tokens placed
# early (wide: --wide) or its lowest level stabilized (stabilized:
# --stabilize 4). Five seeds at each time on 8 threads, each time at the
# level whose searches suit it; every game written is verified.
#
#   bench/solver/compare.sh [QUINTA-SOLVE]
#
# SOLVER_BENCH_RUNS chooses the times and levels (default "60:3 600:4"),
# SOLVER_BENCH_SEEDS, SOLVER_BENCH_THREADS and SOLVER_BENCH_MODES the rest.
set -eu

solve=${1:-build/bench/src/solver/quinta-solve}
runs=${SOLVER_BENCH_RUNS:-60:3 600:4}
seeds=${SOLVER_BENCH_SEEDS:-1 2 3 4 5}
threads=${SOLVER_BENCH_THREADS:-8}
modes=${SOLVER_BENCH_MODES:-shared independent}
out=${SOLVER_BENCH_DIR:-build/bench/solver}
mkdir -p "$out"

# mean and best of the scores given
summary() {
  printf '%s\n' "$@" | awk '{ s += $1; if ($1 > b) b = $1 } END { printf "%.1f %d", s / NR, b }'
}

table=""
for run in $runs; do
  seconds=${run%%:*}
  level=${run##*:}
  row="| $seconds s | $level |"
  for mode in $modes; do
    case $mode in
      independent) flag=--independent ;;
      wide) flag=--wide ;;
      stabilized) flag="--stabilize 4" ;;
      *) flag="" ;;
    esac
    scores=""
    for seed in $seeds; do
      base="$out/$mode-$seconds-$seed"
      rm -f "$base.game" "$base.script" "$base.png"
      "$solve" --time "$seconds" --level "$level" --threads "$threads" --seed "$seed" $flag -q \
        -o "$base" > "$base.log"
      score=$("$solve" --verify "$base.game" | sed 's/.*a game of score \([0-9]*\),.*/\1/')
      echo "solver $mode, $seconds s, level $level, seed $seed: $score ($(head -n 1 "$base.log"))"
      scores="$scores $score"
    done
    set -- $scores
    s=$(summary "$@")
    row="$row ${s% *} | ${s#* } | $scores |"
  done
  table="$table$row
"
done

echo
echo "quinta-solve on $threads threads, seeds $seeds: mean and best score"
printf '| time | level |'
for mode in $modes; do printf ' %s mean | best | scores |' "$mode"; done
echo
printf '|---|---|'
for mode in $modes; do printf -- '---|---|---|'; done
echo
printf '%s' "$table"
