// Blocks of the screen saved and put back (getimage, putimage).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/state.h"

namespace quinta::graph {

using namespace detail;

// --- blocks ----------------------------------------------------------------------

namespace {

// Copies rectangles of the screen into a caller's buffer and draws them back. A block is a
// four-byte header, width minus one and height minus one with the low byte first, then rows packed
// from the high bits down, each starting on a new byte. The public calls all size a block through
// BlockSize, so they agree on what fits. The depth comes from the current mode and isn't stored,
// so a block must go back in a mode of the depth it was taken in.
int BitsPerPixel() {
  return g.info.bios == machine::kModeCga4 ? 2 : 4;
}

// Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes.
uint32_t RowBytes(uint32_t width) {
  return (width * BitsPerPixel() + 7) / 8;
}

// Size of a saved block, or 0 when it does not fit in 64 KB.
uint32_t BlockSize(long width, long height) {
  // The 64-bit product can't wrap for spans of 16-bit coordinates. At 4 bits, 640 x 204 takes 4 +
  // 320 * 204 = 65284 bytes and fits; one more row makes 65604 and gives 0.
  const uint64_t size = 4 + uint64_t{RowBytes(static_cast<uint32_t>(width))} * height;
  return size > 0xFFFF ? 0 : static_cast<uint32_t>(size);
}

}  // namespace

uint32_t imagesize(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Charge();
  const long w = std::abs(long{right} - left) + 1, h = std::abs(long{bottom} - top) + 1;
  return BlockSize(w, h);
}

void getimage(int16_t left, int16_t top, int16_t right, int16_t bottom, std::span<uint8_t> buffer) {
  Surface s = Open();
  if (!s) return;
  const int l = std::min(left, right), t = std::min(top, bottom);
  const long w = std::abs(long{right} - left) + 1, h = std::abs(long{bottom} - top) + 1;
  const uint32_t size = BlockSize(w, h);
  // Tested before the first write, so a refused call leaves the buffer as it was.
  if (size == 0 || buffer.size() < size) {
    g.result = grError;
    return;
  }
  buffer[0] = static_cast<uint8_t>(w - 1);
  buffer[1] = static_cast<uint8_t>((w - 1) >> 8);
  buffer[2] = static_cast<uint8_t>(h - 1);
  buffer[3] = static_cast<uint8_t>((h - 1) >> 8);
  const int bpp = BitsPerPixel();
  const uint32_t rowBytes = RowBytes(static_cast<uint32_t>(w));
  // Pixels are merged in with |=, so old bits must go first; parts of the block off the screen
  // also read back as 0.
  std::memset(buffer.data() + 4, 0, size - 4);
  uint32_t read = 0;
  // Only the part of each row on the screen is read; the rest stays 0.
  const long first = std::max(0L, -long{l}), last = std::min(w, long{s.w} - l);
  for (long r = 0; r < h; ++r) {
    const int y = static_cast<int>(t + r);
    if (y < 0 || y >= s.h) continue;
    uint8_t* row = buffer.data() + 4 + r * rowBytes;
    if (s.planes) {
      // Two pixels a byte, the first in the high nibble.
      const uint8_t* src = s.planes + static_cast<size_t>(y) * s.w;
      long i = first;
      // Parity is that of the block's column, not the screen's. With left at -3, first is 3, which
      // goes in the low nibble of byte 1, and pairs start at column 4.
      if (i < last && i % 2 == 1) {
        row[i / 2] |= static_cast<uint8_t>(src[l + i] & 15);
        ++i;
      }
      // Pointers stepped, not indices halved at every pair.
      const uint8_t* p = src + l + i;
      uint8_t* o = row + i / 2;
      for (; i + 1 < last; i += 2, p += 2)
        *o++ = static_cast<uint8_t>((p[0] & 15) << 4 | (p[1] & 15));
      if (i < last) row[i / 2] |= static_cast<uint8_t>((src[l + i] & 15) << 4);
      if (last > first) read += static_cast<uint32_t>(last - first);
      continue;
    }
    for (long i = 0; i < w; ++i) {
      const int x = static_cast<int>(l + i);
      if (x < 0 || x >= s.w) continue;
      const long bit = i * bpp;
      // At 2 bits, column 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4.
      row[bit / 8] |= static_cast<uint8_t>(s.Get(x, y) << (8 - bpp - bit % 8));
      ++read;
    }
  }
  s.m->Charge(machine::Cost::Pixel, read);
}

void putimage(int16_t left, int16_t top, std::span<const uint8_t> image, int16_t op) {
  Surface s = Open();
  if (!s) return;
  if (image.size() < 4 || op < COPY_PUT || op > NOT_PUT) {
    g.result = grError;
    return;
  }
  const long w = Rd16(image.data()) + 1L, h = Rd16(image.data() + 2) + 1L;
  const uint32_t size = BlockSize(w, h);
  if (size == 0 || image.size() < size) {
    g.result = grError;
    return;
  }
  const int bpp = BitsPerPixel();
  const uint8_t mask = static_cast<uint8_t>((1 << bpp) - 1);
  const uint32_t rowBytes = RowBytes(static_cast<uint32_t>(w));
  const long first = std::max(0L, -long{left}), last = std::min(w, long{s.w} - left);
  for (long r = 0; r < h; ++r) {
    const long y = top + r;
    if (y < 0 || y >= s.h) continue;
    const uint8_t* row = image.data() + 4 + r * rowBytes;
    if (s.planes) {
      uint8_t* dst = s.planes + static_cast<size_t>(y) * s.w;
      long i = first;
      // Copying needs no old pixel, so it moves two at a time; the loop after it takes the odd one
      // left over, or the whole row for the other operations.
      if (op == COPY_PUT) {
        if (i < last && i % 2 == 1) {
          dst[left + i] = row[i / 2] & 15;
          ++i;
        }
        uint8_t* d = dst + left + i;
        const uint8_t* q = row + i / 2;
        for (; i + 1 < last; i += 2, d += 2, ++q) {
          d[0] = *q >> 4;
          d[1] = *q & 15;
        }
      }
      for (; i < last; ++i) {
        const uint8_t v = (row[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15;
        Surface::CombineRun(dst + left + i, 1, 1, v, op);
      }
      if (last > first) s.pixels += static_cast<uint32_t>(last - first);
      continue;
    }
    for (long i = 0; i < w; ++i) {
      const long x = left + i;
      if (x < 0 || x >= s.w) continue;
      const long bit = i * bpp;
      const uint8_t v = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
      s.Plot(static_cast<int>(x), static_cast<int>(y), v, op);
    }
  }
}

}  // namespace quinta::graph
