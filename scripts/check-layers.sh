#!/usr/bin/env bash
# Fails on any #include against the layers' direction, naming file and line:
# program -> platform -> machine <- host; the rules engine stands alone; only
# src/app sees every layer. The program's subsystems use one another freely,
# and read no clock of the system.
set -euo pipefail

src="${1:-$(dirname "$0")/../src}"
cd "$src"

# The folders a layer's files may include from (the first part of the path).
program="game presentation display library mouse"
allowed() {
  case "$1" in
    util) echo "util" ;;
    machine) echo "machine fonts util" ;;
    platform) echo "platform machine fonts util" ;;
    game | presentation | display | library | mouse) echo "$program platform engine fonts" ;;
    host) echo "host machine util" ;;
    engine) echo "engine" ;;
    solver) echo "solver engine util" ;;
    fonts) echo "fonts" ;;
    app) echo "*" ;;
    *) echo "" ;;
  esac
}

status=0
fail() {
  echo "src/$1: $2" >&2
  status=1
}

while IFS= read -r -d '' file; do
  layer="${file%%/*}"
  ok="$(allowed "$layer")"
  if [ -z "$ok" ]; then
    fail "$file" "a folder that no layer owns (add it to scripts/check-layers.sh)"
    continue
  fi
  while IFS=: read -r line target; do
    dir="${target%%/*}"
    [ "$dir" = "$target" ] && continue  # a file beside this one
    if [ "$ok" != "*" ] && ! [[ " $ok " == *" $dir "* ]]; then
      fail "$file:$line" "includes \"$target\": $layer may use only $ok"
    elif [ "$layer" = platform ] && [ "$dir" = machine ] && [[ "$file" == *.h ]]; then
      fail "$file:$line" "includes \"$target\": a platform header must not show the machine"
    elif [[ " $program " == *" $layer "* ]] && [ "$target" = platform/platform.h ]; then
      fail "$file:$line" "includes \"$target\": the program never binds the platform"
    fi
  done < <(awk -F'"' '/^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ { print FNR ":" $2 }' "$file")
  # The program keeps machine time; a wall clock is the platform's to give.
  if [[ " $program " == *" $layer "* ]]; then
    while IFS=: read -r line target; do
      fail "$file:$line" "includes <$target>: the program reads no clock but the machine's"
    done < <(awk -F'[<>]' '/^[[:space:]]*#[[:space:]]*include[[:space:]]*<(chrono|ctime|time\.h|sys\/time\.h)>/ { print FNR ":" $2 }' "$file")
  fi
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -printf '%P\0' | sort -z)

exit $status
