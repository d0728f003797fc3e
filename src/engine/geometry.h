// The board's fixed geometry: cells, directions and every line of five that
// fits inside the board, numbered once so that a line, and a move, is the
// same number in every position.
#pragma once

#include <array>
#include <cstdint>

namespace quinta::engine {

inline constexpr int kSize = 18;
inline constexpr int kCells = kSize * kSize;

// Cell index of (col, row); columns outer as the game walks the board.
constexpr int CellIndex(int col, int row) {
  return col * kSize + row;
}
constexpr int ColOf(int cell) {
  return cell / kSize;
}
constexpr int RowOf(int cell) {
  return cell % kSize;
}
constexpr bool Inside(int col, int row) {
  return col >= 0 && col < kSize && row >= 0 && row < kSize;
}

// 0 down, 1 down-right, 2 right, 3 up-right; a line's start is the point the
// step leads away from.
inline constexpr int kStepCol[4] = {0, 1, 1, 1};
inline constexpr int kStepRow[4] = {1, 1, 0, -1};

// Lines whose five cells are all on the board; any other window can never be
// full, since no token stands outside.
inline constexpr int kLines = 2 * 18 * 14 + 2 * 14 * 14;  // 896

// Besides its number, every line has a slot in a table where the windows of
// one direction that follow each other along it sit side by side: the five
// windows through a cell, or the seven that share a link with a line, are
// then one run of slots that a position updates eight at a time. Slots of
// windows that leave the board hold no line.
inline constexpr int kRun = kSize + 8;                                         // along: -4..21
inline constexpr int kAcross = kSize + 2 * kSize - 1 + kSize + 2 * kSize - 1;  // 106
inline constexpr int kSlots = kAcross * kRun + 8;  // room for a last 8-wide read

// Sets of slots keep two runs a word, each in a 32-bit half: the lanes a
// move changes are then one shift into one word, and a word's bits follow
// the slots' order.
inline constexpr int kSlotWords = (kAcross + 1) / 2;  // 53
constexpr int BitOfSlot(int slot) {
  return (slot / kRun) * 32 + slot % kRun;
}
constexpr int SlotOfBit(int bit) {
  return (bit >> 5) * kRun + (bit & 31);
}

struct Line {
  std::array<uint16_t, 5> cells;  // from the start, one step each
  uint8_t dir;
  uint16_t slot;
  uint16_t bit;  // BitOfSlot(slot)
};

// A line's five cells as bits of a set of cells (bit = cell), in the three
// words from `word` on that they fall into.
struct LineCellBits {
  uint16_t word;
  std::array<uint64_t, 3> bits;
};

struct Geometry {
  std::array<Line, kLines> lines;
  std::array<int16_t, kSlots> lineOfSlot;  // -1: no line
  // Slot of the window that ends on the cell (the first of its five), per
  // direction.
  std::array<std::array<uint16_t, kCells>, 4> firstThrough;
  std::array<std::array<uint16_t, kCells>, 4> firstBitThrough;  // BitOfSlot of the same
  // Line starting at cell in dir, or -1.
  std::array<std::array<int16_t, kCells>, 4> lineAt;
  std::array<LineCellBits, kLines> cellBits;
};

extern const Geometry kGeometry;
inline const Geometry& Geo() {
  return kGeometry;
}

}  // namespace quinta::engine
