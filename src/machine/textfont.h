// The machine's text-mode font: 256 characters of code page 437, 8 x 16.
#pragma once

#include <cstdint>

namespace quinta::machine {

extern const uint8_t kTextFont8x16[256][16];

}  // namespace quinta::machine
