// The window's icon, drawn here: a line of five yellow discs on blue.
#pragma once

#include <cstdint>
#include <vector>

namespace quinta::host::window {

inline constexpr int kIconSize = 32;
// kIconSize x kIconSize pixels, 4 bytes each (R, G, B, A), rows top down.
std::vector<uint8_t> IconPixels();

}  // namespace quinta::host::window
