#!/usr/bin/env bash
# Plants includes and calls against the layers' direction in a scratch copy
# of the sources, one at a time, and fails unless the build or the layers
# tests refuse each of them for the right reason. Only the targets concerned
# are built. A plant that names a symbol is refused as "a symbol of" its
# layer, which also proves that the symbol exists.
#
#   check-bypasses.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail

source_dir=$(realpath "$1")
scratch=$(realpath -m "$2")
copy=$scratch/source
tree=$scratch/tree
jobs=${QUINTA_BYPASS_JOBS:-4}

# The copy is kept between runs, and a file is copied again only when it
# differs, with a new time, so the tree rebuilds what changed and no more.
parts=(CMakeLists.txt src packaging debian data scripts)
mkdir -p "$copy"
while IFS= read -r -d '' file; do
  if ! cmp -s "$source_dir/$file" "$copy/$file"; then
    mkdir -p "$(dirname "$copy/$file")"
    cp "$source_dir/$file" "$copy/$file"
  fi
done < <(cd "$source_dir" && find "${parts[@]}" -type f -print0)
while IFS= read -r -d '' file; do
  [ -e "$source_dir/$file" ] || rm "$copy/$file"
done < <(cd "$copy" && find "${parts[@]}" -type f -print0)
# As the dev tree is configured, so that what only another configuration
# reads is hidden from the build.
cmake -S "$copy" -B "$tree" -DQUINTA_TESTS=OFF -DQUINTA_LAYER_TESTS=ON -DQUINTA_BENCH=OFF \
  -DQUINTA_TEST_HOOKS=ON -DQUINTA_WERROR=ON >/dev/null

# build TARGET...: those targets of the scratch tree.
build() { cmake --build "$tree" -j "$jobs" --target "$@"; }
# layers [TEST]: the layers tests of the scratch tree (or the one named), on
# what they read.
layers() {
  build quinta_symbol_inputs &&
    ctest --test-dir "$tree" -L layers ${1:+-R "^$1\$"} --output-on-failure
}
scan() { layers layers; }
symbols() { layers layers.Symbols; }

status=0
# refused NAME EXPECTED COMMAND...: COMMAND must fail and say EXPECTED.
refused() {
  local name=$1 expected=$2
  shift 2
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
}
# restore FILE...: the planted files as they were (or gone, if new).
restore() {
  local file
  for file in "$@"; do
    if [ -e "$source_dir/$file" ]; then
      cp "$source_dir/$file" "$copy/$file"
    else
      rm -f "$copy/$file"
    fi
  done
}

# The tree as it is passes, so every refusal below is the plant's.
if ! layers >"$scratch/unplanted.log" 2>&1; then
  echo "FAIL unplanted: the layers tests fail on the sources as they are:" >&2
  tail -n 20 "$scratch/unplanted.log" >&2
  exit 1
fi

# An include of a layer above, in angle brackets.
sed -i '1i #include <platform/runtime/runtime.h>' "$copy"/src/host/clock.cpp
refused angle-include "platform/runtime/runtime.h: No such file" build src/host/clock.cpp.o
restore src/host/clock.cpp

# A forbidden include hidden in a header of another kind that a program file reads.
printf '#pragma once\n#include "machine/machine.h"\n' >"$copy"/src/game/hidden.hpp
sed -i '1i #include "hidden.hpp"' "$copy"/src/game/board.cpp
refused hidden-header "machine/machine.h: No such file" build src/game/board.cpp.o
restore src/game/board.cpp src/game/hidden.hpp

# A host that declares the platform's binding itself and calls it: the host
# linked alone misses it, and its library's symbols name the platform.
cat >>"$copy"/src/host/clock.cpp <<'EOF'
namespace quinta::machine {
class Machine;
}
namespace quinta::platform {
void Bind(machine::Machine* m);
}
void QuintaBypass(quinta::machine::Machine* m) { quinta::platform::Bind(m); }
EOF
refused own-declaration "undefined reference to \`quinta::platform::Bind" build link_alone_host
refused own-declaration-symbol "uses quinta::platform::Bind(quinta::machine::Machine*), a symbol of platform: host may use only" symbols
restore src/host/clock.cpp

# A path that climbs out of the host's folder: found beside the file, so only
# the scan of what the compiler read sees it.
sed -i '1i #include "../platform/runtime/runtime.h"' "$copy"/src/host/clock.cpp
refused climbing-include "src/host/clock.cpp: reads src/platform/runtime/runtime.h: host may use only" \
  scan
restore src/host/clock.cpp

# The program declares a function of the machine and calls it: no include,
# and the program linked alone has the machine below it.
cat >>"$copy"/src/game/turn.cpp <<'EOF'
#include <array>
#include <cstdint>
namespace quinta::machine {
std::array<std::uint8_t, 3> EgaColour(std::uint8_t value);
}
int QuintaBypass() { return quinta::machine::EgaColour(1)[0]; }
EOF
refused program-machine "a symbol of machine: program may use only" symbols
restore src/game/turn.cpp

# The program reads the host's wall clock by a declaration of its own.
cat >>"$copy"/src/game/turn.cpp <<'EOF'
#include <cstdint>
namespace quinta::host {
std::int64_t WallUs();
}
long QuintaBypass() { return static_cast<long>(quinta::host::WallUs()); }
EOF
refused program-wall-clock "uses quinta::host::WallUs(), a symbol of host: program may use only" \
  symbols
refused program-wall-clock-alone "undefined reference to \`quinta::host::WallUs" \
  build link_alone_program
restore src/game/turn.cpp

# The program keeps a clock and a thread of the C++ library.
cat >>"$copy"/src/game/turn.cpp <<'EOF'
#include <thread>
long QuintaBypass() {
  std::this_thread::yield();
  return static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count());
}
EOF
refused program-clock "uses std::chrono::_V2::steady_clock::now(), of the C or C++ library" symbols
refused program-thread "which includes <thread>: the program runs on one thread" scan
restore src/game/turn.cpp

# The platform leaves a function of its own in util, where a host calls it.
cat >>"$copy"/src/util/printable.cpp <<'EOF'
namespace quinta::util {
void (*bypass)() = nullptr;
}
EOF
cat >>"$copy"/src/platform/platform.cpp <<'EOF'
namespace quinta::util {
extern void (*bypass)();
}
static void QuintaBypassed() {}
void QuintaBypassSet() { quinta::util::bypass = QuintaBypassed; }
EOF
cat >>"$copy"/src/host/clock.cpp <<'EOF'
namespace quinta::util {
extern void (*bypass)();
}
void QuintaBypassCall() { quinta::util::bypass(); }
EOF
refused util-channel "libquinta_util.a: uses quinta::util::bypass, writable state of util" symbols
restore src/util/printable.cpp src/platform/platform.cpp src/host/clock.cpp

# A new file of the window's module that binds the platform as it loads:
# no link-alone program reads it, so only its symbols show it, and the game,
# which exports no platform symbol, refuses to load it.
cat >"$copy"/src/host/window/bypass.cpp <<'EOF'
namespace quinta::machine {
class Machine;
}
namespace quinta::platform {
void Bind(machine::Machine* m);
}
namespace {
const bool bound = (quinta::platform::Bind(nullptr), true);
}
EOF
refused module-platform "quinta-window.so: uses quinta::platform::Bind(quinta::machine::Machine*), a symbol of platform" symbols
refused module-load "undefined symbol: _ZN6quinta8platform4Bind" \
  sh -c "$(printf '%q ' cmake --build "$tree" -j "$jobs" --target quinta) && \
    env -u DISPLAY -u WAYLAND_DISPLAY $(printf '%q' "$tree/quinta") --drive $(printf '%q' "$scratch")"
restore src/host/window/bypass.cpp

# An include that only a configuration the tree is not built in reads (the
# test hooks off, not the page): the scan reads each file as every one would.
sed -i '1i #if !defined(QUINTA_TEST_HOOKS) && !defined(__EMSCRIPTEN__)\n#include "../game/board.h"\n#endif' \
  "$copy"/src/platform/platform.cpp
refused other-configuration "src/platform/platform.cpp (with -UQUINTA_TEST_HOOKS -fno-sanitize=all): reads src/game/board.h: platform may use only" \
  scan
restore src/platform/platform.cpp

# A source that no target builds is never scanned, so it fails on its own.
printf '#include "../platform/platform.h"\n' >"$copy"/src/game/stray.cc
refused unbuilt-source "src/game/stray.cc: no target of this tree builds it" scan
restore src/game/stray.cc

exit $status
