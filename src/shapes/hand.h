// The program's hand cursor, drawn by the program and found in a frame by the
// page, which hides the system pointer over it: data only, so that every layer
// may see it.
#pragma once

#include <array>

namespace quinta::shapes {

// "X" outline, "-" inside, blank transparent; column 4 of row 0 is the hot spot.
inline constexpr std::array<const char*, 16> kHand = {
    "   XXXX         ", "   X--X         ", "   X--X         ", "   X--XXXXXXXXXX",
    "   X--X--X--X--X", "XXXX--X--X--X--X", "X--X--X--X--X--X", "X--X--X--X--X--X",
    "X--------------X", "X--------------X", "XX------------XX", " XX----------XX ",
    "  XX--------XX  ", "   XXXXXXXXXX   ", "   X--------X   ", "   XXXXXXXXXX   ",
};

}  // namespace quinta::shapes
