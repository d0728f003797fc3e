/*
 * Works out the icon pixel by pixel from distances, with no stored image: each pixel first gets
 * the tile's colour and an alpha, then is blended towards the disc colour.
 */
#include "host/window/icon.h"

#include <algorithm>
#include <cmath>

namespace quinta::host::window {

std::vector<uint8_t> IconPixels() {
  std::vector<uint8_t> px(kIconSize * kIconSize * 4);
  const double c = (kIconSize - 1) / 2.0;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      uint8_t* p = &px[(y * kIconSize + x) * 4];
      // A blue tile with rounded corners.
      const double dx = std::max(0.0, std::fabs(x - c) - (c - 4));
      const double dy = std::max(0.0, std::fabs(y - c) - (c - 4));
      const double corner = std::sqrt(dx * dx + dy * dy);
      // Full alpha up to distance 3.5, none from 4.5: the middle of a side is at 4, so its alpha
      // is 127.
      const double tile = std::clamp(4.5 - corner, 0.0, 1.0);
      p[0] = 0x10, p[1] = 0x28, p[2] = 0xA8;
      p[3] = static_cast<uint8_t>(tile * 255);
      // Five discs on the rising diagonal: a line of five.
      for (int i = 0; i < 5; ++i) {
        const double cx = 5 + i * 5.25, cy = kIconSize - 1 - (5 + i * 5.25);
        const double d = std::hypot(x - cx, y - cy);
        // Full within 1.9 pixels of the centre and none from 2.9, which softens the edge; alpha is
        // left alone.
        const double cover = std::clamp(2.9 - d, 0.0, 1.0);
        if (cover > 0) {
          p[0] = static_cast<uint8_t>(p[0] + (0xFF - p[0]) * cover);
          p[1] = static_cast<uint8_t>(p[1] + (0xD8 - p[1]) * cover);
          p[2] = static_cast<uint8_t>(p[2] + (0x20 - p[2]) * cover);
        }
      }
    }
  }
  return px;
}

}  // namespace quinta::host::window
