#!/usr/bin/env bash
# Plants includes and calls against the layers' direction in a scratch copy
# of the sources, one at a time, and fails unless the build or the layers
# scan refuses each of them for the right reason. Only the target concerned
# is built.
#
#   check-bypasses.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail

source_dir=$(realpath "$1")
scratch=$(realpath -m "$2")
copy=$scratch/source
tree=$scratch/tree
jobs=${QUINTA_BYPASS_JOBS:-4}

rm -rf "$copy"
mkdir -p "$copy"
cp -a "$source_dir"/CMakeLists.txt "$source_dir"/src "$source_dir"/packaging "$source_dir"/debian \
  "$source_dir"/data "$source_dir"/scripts "$copy"/
cmake -S "$copy" -B "$tree" -DQUINTA_TESTS=OFF -DQUINTA_BENCH=OFF -DQUINTA_WERROR=ON >/dev/null

status=0
# refused NAME FILE EXPECTED COMMAND...: COMMAND must fail and say EXPECTED.
refused() {
  local name=$1 file=$2 expected=$3
  shift 3
  local log=$scratch/$name.log
  if "$@" >"$log" 2>&1; then
    echo "FAIL $name: let through" >&2
    status=1
  elif ! grep -qF -- "$expected" "$log"; then
    echo "FAIL $name: refused, but not for \"$expected\":" >&2
    tail -n 20 "$log" >&2
    status=1
  else
    echo "ok   $name"
  fi
  cp "$source_dir/$file" "$copy/$file"
}

# build TARGET: one target of the scratch tree.
build() { cmake --build "$tree" -j "$jobs" --target "$1"; }

# An include of a layer above, in angle brackets.
sed -i '1i #include <platform/runtime/runtime.h>' "$copy"/src/host/clock.cpp
refused angle-include src/host/clock.cpp "platform/runtime/runtime.h: No such file" \
  build src/host/clock.cpp.o

# A forbidden include hidden in a header of another kind that a program file reads.
printf '#pragma once\n#include "machine/machine.h"\n' >"$copy"/src/game/hidden.hpp
sed -i '1i #include "hidden.hpp"' "$copy"/src/game/board.cpp
refused hidden-header src/game/board.cpp "machine/machine.h: No such file" \
  build src/game/board.cpp.o
rm "$copy"/src/game/hidden.hpp

# A host that declares the platform's binding itself and calls it.
cat >>"$copy"/src/host/clock.cpp <<'EOF'
namespace machine {
class Machine;
}
namespace platform {
void Bind(machine::Machine* m);
}
void QuintaBypass(machine::Machine* m) { platform::Bind(m); }
EOF
refused own-declaration src/host/clock.cpp "undefined reference to \`platform::Bind" \
  build link_alone_host

# A path that climbs out of the host's folder: found beside the file, so only
# the scan of what the compiler read sees it.
sed -i '1i #include "../platform/runtime/runtime.h"' "$copy"/src/host/clock.cpp
refused climbing-include src/host/clock.cpp "host may use only" \
  "$copy"/scripts/check-layers.py "$copy"/src "$tree"/compile_commands.json \
  "$copy"/src/host/clock.cpp

exit $status
