// The starting position, the one fact the game lays on its screen and the
// engine's positions begin from.
#pragma once

#include <array>
#include <cstdint>

namespace quinta::engine {

struct StartCell {
  int8_t col, row;
  bool pinkPawn;
};

// In the order the game lays them, which its drawing (and so its time)
// follows: the outline of a plus sign with arms three cells wide from base
// (7, 4), then the pink pawns, every third cell of a frame one cell in and the
// four inner corners. The frame's corners come twice; laying a cell again
// changes nothing.
inline constexpr std::array<StartCell, 64> kStartCells = [] {
  std::array<StartCell, 64> cells{};
  size_t n = 0;
  auto put = [&](int col, int row, bool pawn) {
    cells[n++] = {static_cast<int8_t>(col), static_cast<int8_t>(row), pawn};
  };
  for (int i = 0; i <= 3; ++i) {
    put(7 + i, 4, false);
    put(4 + i, 7, false);
    put(10 + i, 7, false);
    put(4 + i, 10, false);
    put(10 + i, 10, false);
    put(7 + i, 13, false);
  }
  for (int j = 1; j <= 2; ++j) {
    put(7, 4 + j, false);
    put(10, 4 + j, false);
    put(4, 7 + j, false);
    put(13, 7 + j, false);
    put(7, 10 + j, false);
    put(10, 10 + j, false);
  }
  for (int i = 1; i <= 16; i += 3) {
    put(i, 1, true);
    put(i, 16, true);
  }
  for (int j = 1; j <= 16; j += 3) {
    put(1, j, true);
    put(16, j, true);
  }
  put(4, 4, true);
  put(4, 13, true);
  put(13, 4, true);
  put(13, 13, true);
  if (n != cells.size()) throw "every starting cell laid";  // refused at compile time
  return cells;
}();

}  // namespace quinta::engine
