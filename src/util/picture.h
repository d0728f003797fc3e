// A picture as the screen shows it and a PNG file holds it: the one type that
// the machine's frames, the hosts' outputs and the tests share.
#pragma once

#include <cstdint>
#include <vector>

namespace quinta::util {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top, three bytes a pixel
};

}  // namespace quinta::util
