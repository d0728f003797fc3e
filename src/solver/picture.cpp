/*
 * Draws the final board of a game into an RGB buffer and encodes it as a PNG. The moves are
 * replayed from the starting position: each line is drawn as its move is met, and the position
 * reached at the end decides which tokens appear and in what colour.
 */
#include "solver/picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/png.h"

namespace quinta::solver {

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBlue{0x00, 0x00, 0xAA}, kGreen{0x00, 0xAA, 0x00}, kCyan{0x00, 0xAA, 0xAA},
    kLightCyan{0x55, 0xFF, 0xFF}, kPink{0xFF, 0x55, 0xFF}, kYellow{0xFF, 0xFF, 0x55};

// The board as the game draws it: cells of 24 x 18 pixels from (18, 13).
constexpr int kWidth = 18 + 24 * 18 + 18, kHeight = 13 + 18 * 18 + 13;

// Pixels row by row, three bytes each. Put drops what falls outside, so the shapes need no
// clipping of their own.
struct Canvas {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3);
  void Put(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    std::copy(c.begin(), c.end(), rgb.begin() + (static_cast<size_t>(y) * kWidth + x) * 3);
  }
  void Line(int x1, int y1, int x2, int y2, Rgb c) {
    // One step per pixel of the longer axis leaves no gaps. The ends must differ, since n is a
    // divisor.
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= n; ++i) Put(x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n, c);
  }
  // A disc of radii 6 and 4 with an outline, as the game's tokens.
  void Disc(int cx, int cy, Rgb outline, Rgb fill) {
    for (int y = -4; y <= 4; ++y) {
      for (int x = -6; x <= 6; ++x) {
        // Along the middle row, x = 4 gives 0.44 and is filled, x = 5 gives 0.69 and belongs to
        // the outline.
        const double e = (x * x) / 36.0 + (y * y) / 16.0;
        if (e <= 1.0) Put(cx + x, cy + y, e > 0.55 ? outline : fill);
      }
    }
  }
};

// Half a cell past the grid's edge: 18 + 12 = 30 for column 0.
int CentreX(int cell) {
  return 24 * engine::ColOf(cell) + 30;
}
int CentreY(int cell) {
  return 18 * engine::RowOf(cell) + 22;
}

}  // namespace

std::string BoardPicture(const engine::Game& game) {
  Canvas canvas;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) canvas.Put(x, y, kBlue);
  for (int i = 0; i <= 18; ++i) {
    canvas.Line(18 + 24 * i, 13, 18 + 24 * i, 337, kLightCyan);
    canvas.Line(18, 13 + 18 * i, 450, 13 + 18 * i, kLightCyan);
  }
  engine::Position p = engine::Position::Start();
  std::vector<bool> spare(engine::kCells, false);
  for (engine::Move m : game.moves) {
    if (m.spare()) {
      spare[m.cell()] = true;
    } else {
      const engine::Line& l = engine::Geo().lines[m.line()];
      canvas.Line(CentreX(l.cells[0]), CentreY(l.cells[0]), CentreX(l.cells[4]),
                  CentreY(l.cells[4]), kYellow);
    }
    p.Play(m);
  }
  // Tokens come after all the lines so that they cover them.
  for (int cell = 0; cell < engine::kCells; ++cell) {
    if (!p.Occupied(cell)) continue;
    // Later tests override earlier ones, so green beats cyan and cyan beats pink.
    Rgb fill = kYellow;
    if (p.PinkPawn(cell)) fill = kPink;
    if (spare[cell]) fill = kCyan;
    if (p.UseCount(cell) == 8) fill = kGreen;
    canvas.Disc(CentreX(cell), CentreY(cell), kYellow, fill);
  }

  return quinta::util::EncodePng(kWidth, kHeight, canvas.rgb.data(), canvas.rgb.size());
}

}  // namespace quinta::solver
