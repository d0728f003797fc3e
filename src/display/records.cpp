/*
 * Draws one picture record of an open file on the graphics screen. DrawPictureRecord reads the
 * whole record before it draws, then asks PicturePixelSet about each pixel and paints just the set
 * ones, so the background shows through the rest. The caller opens the file and closes it.
 */
#include "display/records.h"

#include <memory>
#include <span>

#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"

namespace quinta::display {

// A byte holds four two-bit pixels, leftmost in the top bits, and only the value 1 counts as set.
// Pixel px 5 is in the row's second picture byte, shifted down by 4.
bool PicturePixelSet(const uint8_t* record, int px, int py) {
  // Row r starts at 25r - 22; its picture bytes are row bytes 2..24.
  const int row = py + kPictureFirstRow;
  const uint8_t byte = record[25 * row - 22 + 2 + px / 4];
  const int shift = 6 - 2 * (px % 4);
  return ((byte >> shift) & 3) == 1;
}

void DrawPictureRecord(rt::DataFile& file, int16_t recordNumber, int16_t x, int16_t y,
                       int16_t scaleX, int16_t scaleY, int16_t colour) {
  const uint32_t offset = static_cast<uint32_t>(recordNumber - 1) * kPictureRecordSize;
  if (rt::Seek(file, offset) != 0) {
    dos::WriteStdOut("\a");
    return;
  }
  auto buffer = std::make_unique<uint8_t[]>(kPictureRecordSize);
  uint16_t got = 0;
  rt::IOCheck(rt::BlockRead(file, std::span(buffer.get(), kPictureRecordSize), got),
              "reading " + file.name);
  if (got < kPictureRecordSize) rt::RunError(rt::kReadError, "reading " + file.name);

  if (scaleX <= 0) scaleX = 1;
  if (scaleY <= 0) scaleY = 1;
  const uint16_t c = static_cast<uint16_t>(colour);
  if (scaleX == 1 && scaleY == 1) {
    for (int py = 0; py <= kPictureLastRow - kPictureFirstRow; ++py) {
      for (int px = 0; px < kPictureWidth; ++px) {
        if (PicturePixelSet(buffer.get(), px, py)) graph::putpixel(x + px, y + py, c);
      }
    }
  } else {
    // The last row is left out when enlarged.
    graph::setfillstyle(graph::SOLID_FILL, c);
    for (int py = 0; py < kPictureLastRow - kPictureFirstRow; ++py) {
      for (int px = 0; px < kPictureWidth; ++px) {
        if (!PicturePixelSet(buffer.get(), px, py)) continue;
        // bar includes both corners, hence the minus 1: with x 10 and scale 3, px 2 covers 16 to
        // 18 and px 3 starts at 19.
        const int left = x + scaleX * px, top = y + scaleY * py;
        graph::bar(left, top, left + scaleX - 1, top + scaleY - 1);
      }
    }
  }
}

}  // namespace quinta::display
