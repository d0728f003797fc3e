#!/usr/bin/env bash
# Installs the Debian packages a purpose needs. Only what is missing is
# installed, so running it twice is harmless.
#
#   install-deps.sh play   building the game and playing it (make play)
#   install-deps.sh tools  the generators under tools/ and the data they read
#   install-deps.sh test   everything: also the tools, the tests, benchmarks,
#                          sanitizer and fuzz builds and the package checks
#                          (the default)
set -euo pipefail

# Building and playing: the compiler, CMake, SDL2, libpng, CLI11.
play=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libcli11-dev
)

# Remaking the committed generated files: Python and the font data the font
# tables are made from.
tools=(
  python3 console-setup-linux hershey-fonts-data
)

# On top of play: the tests, benchmarks, the clang sanitizer and fuzz tree,
# the window tests under Xvfb (some with a small window manager), and the
# checks of the packages (CPack's and the source package's, built by
# dpkg-buildpackage).
test=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  xvfb x11-apps imagemagick netpbm xdotool openbox
  desktop-file-utils man-db dpkg-dev debhelper lintian appstream librsvg2-bin
  emscripten chromium nodejs
)
# npm comes with some builds of nodejs, and then conflicts with Debian's own.
command -v npm >/dev/null || test+=(npm)

purpose=${1:-test}
case "$purpose" in
  play) packages=("${play[@]}") ;;
  tools) packages=("${tools[@]}") ;;
  test) packages=("${play[@]}" "${tools[@]}" "${test[@]}") ;;
  *)
    echo "usage: $0 [play|tools|test]" >&2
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
# Waits for another apt or dpkg (an unattended upgrade) rather than failing.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
