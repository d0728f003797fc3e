/*
 * Checks the board's grids, score and tray, and reads pixels back to see that the drawing agrees
 * with them. The opening is compared with a picture, once on a fresh board and once after a random
 * game has been played and reset. Grids and counters are globals, which the fixture resets before
 * each test; it also paints the background in colour 1, so an empty spot reads as 1.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board_screen.h"
#include "playout.h"

namespace quinta::game::testing {
namespace {

// One string per row, so it is indexed [row][column], while the grids take the column first. The
// 36 'X' and 24 'p' cells make 60 occupied ones, since a pawn's cell is occupied too.
const std::vector<std::string> kOpening = {
    "..................",  //
    ".p..p..p..p..p..p.",  //
    "..................",  //
    "..................",  //
    ".p..p..XXXX..p..p.",  //
    ".......X..X.......",  //
    ".......X..X.......",  //
    ".p..XXXX..XXXX..p.",  //
    "....X........X....",  //
    "....X........X....",  //
    ".p..XXXX..XXXX..p.",  //
    ".......X..X.......",  //
    ".......X..X.......",  //
    ".p..p..XXXX..p..p.",  //
    "..................",  //
    "..................",  //
    ".p..p..p..p..p..p.",  //
    "..................",  //
};

void ExpectOpening() {
  int tokens = 0, pawns = 0;
  for (int16_t r = 0; r < kBoardSize; ++r) {
    for (int16_t c = 0; c < kBoardSize; ++c) {
      const char want = kOpening[r][c];
      EXPECT_EQ(occupied[c][r], want == '.' ? 0 : 1) << c << "," << r;
      EXPECT_EQ(pinkPawn[c][r], want == 'p' ? 1 : 0) << c << "," << r;
      EXPECT_EQ(useCount[c][r], 0);
      EXPECT_EQ(helpMark[c][r], 0);
      for (int d = 0; d < 4; ++d) EXPECT_EQ(linkUsed[c][r][d], 0);
      tokens += occupied[c][r];
      pawns += pinkPawn[c][r];
    }
  }
  EXPECT_EQ(tokens, 60);
  EXPECT_EQ(pawns, 24);  // the corners, laid twice, count once
  EXPECT_EQ(score, 0);
  EXPECT_EQ(spareTokens, 0);
  ExpectMarginUntouched();
}

using BoardTest = BoardScreen;

TEST_F(BoardTest, StartingPositionIsTheCrossWithTwentyFourPinkPawns) {
  LayStartingPosition();
  ExpectOpening();
  // Drawn as it is laid: yellow tokens, light magenta pawns, free cells blank.
  for (int16_t r = 0; r < kBoardSize; ++r) {
    for (int16_t c = 0; c < kBoardSize; ++c) {
      const char want = kOpening[r][c];
      const uint16_t colour = want == 'X' ? 14 : want == 'p' ? 13 : 1;
      EXPECT_EQ(Pixel(CellX(c), CellY(r)), colour) << c << "," << r;
      if (want != '.') {
        // Six pixels left of the centre lies the outline, yellow for tokens and pawns alike; the
        // centre tells the two apart.
        EXPECT_EQ(Pixel(CellX(c) - 6, CellY(r)), 14) << "outline " << c << "," << r;
      }
    }
  }
}

TEST_F(BoardTest, NewGameAfterAPlayedOneStartsFromTheSamePosition) {
  LayStartingPosition();
  std::mt19937 rng(7);
  PlayOut(rng, host);
  ASSERT_GT(score, 0);
  HideHelp();
  ResetBoard();
  EXPECT_EQ(score, 0);
  LayStartingPosition();
  ExpectOpening();
}

TEST_F(BoardTest, TrayGeometryFollowsTheScreenWidth) {
  EXPECT_EQ(trayLeft, 468);
  EXPECT_EQ(trayWidth, 153);
  EXPECT_EQ(trayHeight, 111);
  EXPECT_EQ(trayTop, 226);
  const int xs[] = {493, 518, 543, 568, 593}, ys[] = {244, 262, 280, 298, 316};
  for (int16_t n = 1; n <= 25; ++n) {
    int16_t x, y;
    // Slots run along rows of five, counted from 1: slot 7 gives column 6 % 5 = 1 and row 6 / 5 =
    // 1, so (518, 262).
    TraySlotCentre(n, x, y);
    EXPECT_EQ(x, xs[(n - 1) % 5]) << n;
    EXPECT_EQ(y, ys[(n - 1) / 5]) << n;
  }
}

TEST_F(BoardTest, TrayShowsOneDiscPerSpareTokenAndWipesTheLastFirst) {
  auto slotColour = [&](int16_t n) {
    int16_t x, y;
    TraySlotCentre(n, x, y);
    return Pixel(x, y);
  };
  // One short of the 25 slots, so that slot 25 must still show the background.
  for (int i = 0; i < 24; ++i) AddSpareToken();
  EXPECT_EQ(spareTokens, 24);
  for (int16_t n = 1; n <= 24; ++n) EXPECT_EQ(slotColour(n), 13) << n;
  EXPECT_EQ(slotColour(25), 1);
  RemoveSpareToken();
  EXPECT_EQ(spareTokens, 23);
  EXPECT_EQ(slotColour(24), 1);
  EXPECT_EQ(slotColour(23), 13);
  // Nothing held: nothing to wipe, and the count stays at zero.
  while (spareTokens > 0) RemoveSpareToken();
  const auto before = m_->Frame().rgb;
  RemoveSpareToken();
  EXPECT_EQ(spareTokens, 0);
  EXPECT_EQ(m_->Frame().rgb, before);
}

TEST_F(BoardTest, TokenKindsAreDrawnFromTheBoardState) {
  // The pawn's grid entry outlasts the highlight, and PutToken takes the colour from it: 13 here,
  // where a plain token gives 14.
  PutPinkPawn(3, 3);
  HighlightEnd(3, 3);
  EXPECT_EQ(Pixel(CellX(3), CellY(3)), 1);
  PutToken(3, 3);  // still a pink pawn
  EXPECT_EQ(Pixel(CellX(3), CellY(3)), 13);
  PutSpareToken(5, 5);
  EXPECT_EQ(Pixel(CellX(5), CellY(5)), 3);
  PutToken(5, 5);  // the board does not remember spare tokens
  EXPECT_EQ(Pixel(CellX(5), CellY(5)), 14);
  EXPECT_EQ(occupied[3][3] + occupied[5][5], 2);
}

}  // namespace
}  // namespace quinta::game::testing
