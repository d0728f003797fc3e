// Font data shared inside the graphics library.
#pragma once

#include <cstdint>

namespace quinta::graph::detail {

// The bitmap font (font 0): 8 x 8 cells of code page 437, bit 7 leftmost.
extern const uint8_t kBitmapFont8x8[256][8];

// Layout of a linked image (drivers and stroked fonts): a 20-byte header,
//   0  signature "QGX" 1Ah      4  kind 'D' driver or 'F' font
//   5  version 1                6  name, 8 bytes, NUL-padded
//   14 reserved (2)             16 total size, 32-bit little-endian
// then the body. Driver body: a count and that many driver numbers. Font
// body: pixels per unit at the native size (numerator, denominator), the
// capital height (negative: above the baseline), the descent and the
// x-height, one reserved byte, then 256 16-bit offsets of glyph records (0:
// no glyph). A glyph record is its advance, a point count and that many
// (x, y) signed bytes from the origin on the baseline, y downwards; x = -128
// lifts the pen.
inline constexpr int kImageHeader = 20;
inline constexpr int kFontTable = kImageHeader + 6;
inline constexpr int8_t kPenUp = -128;

}  // namespace quinta::graph::detail
