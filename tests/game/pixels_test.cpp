#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_screen.h"
#include "game/board.h"
#include "game/lines.h"
#include "util/png.h"

namespace quinta::game::testing {
namespace {

struct Move {
  int16_t col, row, endCol, endRow;
};

// A short opening with lines in all four directions, crossings, and a last
// diagonal that ends on the pink pawn at (13, 13).
const Move kShortGame[] = {
    {9, 7, 9, 7}, {11, 11, 9, 13}, {10, 8, 10, 4}, {8, 10, 4, 10},
    {3, 7, 3, 7}, {9, 9, 7, 11},   {12, 12, 9, 9},
};

struct Line {
  int16_t c0, r0, dc, dr, dir;
};

using PixelsTest = BoardScreen;

TEST_F(PixelsTest, ShortGameShowsDiscsLinesAndBoxesInTheirColours) {
  // The grid as the game screen draws it, so that crossings can be seen.
  graph::setcolor(11);
  for (int i = 0; i <= 18; ++i) graph::line(18 + 24 * i, 13, 18 + 24 * i, 337);
  for (int j = 0; j <= 18; ++j) graph::line(18, 13 + 18 * j, 450, 13 + 18 * j);
  LayStartingPosition();

  std::vector<Line> lines;
  for (const Move& m : kShortGame) {
    ShowHelp();
    const int16_t n = PlayCell(host, m.col, m.row, m.endCol, m.endRow);
    ASSERT_NE(n, 0) << m.col << "," << m.row;
    EXPECT_FALSE(helpShown);
    const Line l{startCol[n], startRow[n], stepCol[n], stepRow[n], direction[n]};
    lines.push_back(l);
    // The pieces of grid inside a straight line are blue, their ends (the
    // crossings) light cyan. Checked now: a later diagonal may cross them.
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE(::testing::Message() << "line " << lines.size() << " piece " << k);
      if (l.dir == 0) {
        const int y = 13 + 18 * (l.r0 + k), left = 18 + 24 * l.c0;
        EXPECT_EQ(Pixel(left, y), 11);
        EXPECT_EQ(Pixel(left + 4, y), 1);
        EXPECT_EQ(Pixel(left + 20, y), 1);
        EXPECT_EQ(Pixel(left + 24, y), 11);
      } else if (l.dir == 2) {
        const int x = 18 + 24 * (l.c0 + k), top = 13 + 18 * l.r0;
        EXPECT_EQ(Pixel(x, top), 11);
        EXPECT_EQ(Pixel(x, top + 4), 1);
        EXPECT_EQ(Pixel(x, top + 14), 1);
        EXPECT_EQ(Pixel(x, top + 18), 11);
      }
    }
  }
  EXPECT_EQ(score, 7);
  EXPECT_EQ(spareTokens, 1);
  EXPECT_EQ(pinkPawn[13][13], 0);

  // A spare token from the tray onto a free cell.
  PutSpareToken(0, 0);
  RemoveSpareToken();

  for (const Line& l : lines) {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(::testing::Message() << "line from " << l.c0 << "," << l.r0 << " step " << k);
      const int x = CellX(static_cast<int16_t>(l.c0 + k * l.dc));
      const int y = CellY(static_cast<int16_t>(l.r0 + k * l.dr));
      // Between two centres, away from the discs.
      if (l.dc == 0 || l.dr == 0) {
        EXPECT_EQ(Pixel(x + 12 * l.dc, y + 9 * l.dr), 14);
      } else {
        EXPECT_EQ(Pixel(x + 8, y + 6 * l.dr), 14);
        EXPECT_EQ(Pixel(x + 16, y + 12 * l.dr), 14);
      }
    }
  }
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      uint16_t want = 1;
      if (occupied[c][r] == 1) want = pinkPawn[c][r] == 1 ? 13 : useCount[c][r] == 8 ? 2 : 14;
      if (c == 0 && r == 0) want = 3;
      EXPECT_EQ(Pixel(CellX(c), CellY(r)), want) << c << "," << r;
    }
  }
  EXPECT_EQ(Pixel(CellX(13), CellY(13)), 14) << "a captured pawn is a normal token";
  int16_t x, y;
  TraySlotCentre(1, x, y);
  EXPECT_EQ(Pixel(x, y), 1);
  // For a person to look at.
  EXPECT_TRUE(
      util::WritePng(std::string(QUINTA_BINARY_DIR) + "/board_short_game.png", m_->Frame()));
}

}  // namespace
}  // namespace quinta::game::testing
