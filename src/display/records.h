// Picture records of the ".PFT" file: 1644-byte records whose two-bit pixels
// of value 01 are drawn in one colour, pixel for pixel or enlarged.
#pragma once

#include <cstdint>

#include "platform/runtime/runtime.h"

namespace quinta::display {

inline constexpr uint32_t kPictureRecordSize = 1644;
inline constexpr int kPictureWidth = 92;  // 23 bytes of four pixels
inline constexpr int kPictureFirstRow = 6, kPictureLastRow = 58;

// Picture pixel (px, py) of a record held in memory: true when its bits are 01.
bool PicturePixelSet(const uint8_t* record, int px, int py);

// Draws record recordNumber (from 1) of an open data file with its pixel
// (0, 0) at (x, y). Scales of 0 or less count as 1. Leaves the file behind
// the record; a short record stops the program with an I/O error.
void DrawPictureRecord(rt::DataFile& file, int16_t recordNumber, int16_t x, int16_t y,
                       int16_t scaleX, int16_t scaleY, int16_t colour);

}  // namespace quinta::display
