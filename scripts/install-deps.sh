#!/usr/bin/env bash
# Installs the Debian packages a purpose needs. Only what is missing is
# installed, so running it twice is harmless.
#
#   install-deps.sh play   building the game and playing it (make play)
#   install-deps.sh test   everything: also the tests, benchmarks, sanitizer
#                          and fuzz builds and the package checks (the default)
set -euo pipefail

# Building and playing: the compiler, CMake, SDL2, libpng, CLI11, and the font
# data the committed font tables are made from.
play=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libcli11-dev
  console-setup-linux hershey-fonts-data
)

# On top of play: the tests, benchmarks, the clang sanitizer and fuzz tree,
# the window tests under Xvfb, and the checks of the package.
test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  xvfb x11-apps imagemagick netpbm xdotool
  desktop-file-utils man-db dpkg-dev lintian appstream librsvg2-bin
  emscripten chromium nodejs
)
# npm comes with some builds of nodejs, and then conflicts with Debian's own.
command -v npm >/dev/null || test+=(npm)

purpose=${1:-test}
case "$purpose" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *)
    echo "usage: $0 [play|test]" >&2
    exit 64
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
