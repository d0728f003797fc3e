/*
 * Builds the board's lookup tables at compile time. Build walks directions, columns and rows in a
 * fixed order and numbers the windows of five that fit, while SlotOf places each window, fitting
 * or not, in the slot table. The walk order is the numbering, so changing it changes the move
 * codes made from line numbers.
 */
#include "engine/geometry.h"

namespace quinta::engine {

namespace {

// Slot of the window starting at (col, row) in dir, which may leave the board.
constexpr int SlotOf(int dir, int col, int row) {
  int along = 0, across = 0, base = 0;
  switch (dir) {
    case 0:
      along = row, across = col, base = 0;
      break;
    case 1:
      along = col, across = col - row + kSize - 1, base = kSize;
      break;
    case 2:
      along = col, across = row, base = kSize + 2 * kSize - 1;
      break;
    default:
      along = col, across = col + row, base = 2 * kSize + 2 * kSize - 1;
      break;
  }
  // The 4 leaves room for starts up to four steps off the board: (5, 7) in direction 1 has across
  // 15, so its slot is (18 + 15) * 26 + 5 + 4 = 867.
  return (base + across) * kRun + along + 4;
}

constexpr Geometry Build() {
  Geometry g{};
  for (auto& row : g.lineAt) row.fill(-1);
  g.lineOfSlot.fill(-1);
  int n = 0;
  for (int d = 0; d < 4; ++d) {
    for (int c = 0; c < kSize; ++c) {
      for (int r = 0; r < kSize; ++r) {
        const int first = SlotOf(d, c - 4 * kStepCol[d], r - 4 * kStepRow[d]);
        g.firstThrough[d][CellIndex(c, r)] = static_cast<uint16_t>(first);
        g.firstBitThrough[d][CellIndex(c, r)] = static_cast<uint16_t>(BitOfSlot(first));
        if (!Inside(c + 4 * kStepCol[d], r + 4 * kStepRow[d])) continue;
        Line& line = g.lines[n];
        line.dir = static_cast<uint8_t>(d);
        line.slot = static_cast<uint16_t>(SlotOf(d, c, r));
        line.bit = static_cast<uint16_t>(BitOfSlot(line.slot));
        for (int k = 0; k < 5; ++k) {
          line.cells[k] =
              static_cast<uint16_t>(CellIndex(c + k * kStepCol[d], r + k * kStepRow[d]));
        }
        LineCellBits& bits = g.cellBits[n];
        // Each direction steps to higher cell numbers, so the first cell's word is the lowest, and
        // the last cell, at most 76 on, stays within three words.
        bits.word = static_cast<uint16_t>(line.cells[0] / 64);
        for (uint16_t cell : line.cells)
          bits.bits[cell / 64 - bits.word] |= uint64_t{1} << (cell % 64);
        g.lineOfSlot[line.slot] = static_cast<int16_t>(n);
        g.lineAt[d][CellIndex(c, r)] = static_cast<int16_t>(n);
        ++n;
      }
    }
  }
  return g;
}

}  // namespace

constexpr Geometry kGeometry = Build();

}  // namespace quinta::engine
