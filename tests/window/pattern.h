// The blocks of colour that the window's test program draws in each mode.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace quinta::window_test {

// Colour index at (x, y): machine pixels, or cells in text mode.
inline uint8_t PatternIndex(uint8_t mode, int x, int y) {
  switch (mode) {
    case machine::kModeCga4:
      return uint8_t((x / 40 + y / 25) % 4);
    case machine::kModeEga16:
    case machine::kModeVga16:
      return uint8_t((x / 40 + (y / 25) * 5) % 16);
    case machine::kModeVga256:
      return uint8_t(((x / 40 + (y / 25) * 5) * 37) % 256);
    default:
      return uint8_t((x / 5 + y * 3) % 15 + 1);
  }
}

}  // namespace quinta::window_test
