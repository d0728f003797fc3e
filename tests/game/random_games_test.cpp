#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "board_screen.h"
#include "game/board.h"
#include "game/lines.h"
#include "playout.h"

namespace quinta::game::testing {
namespace {

struct Tally {
  int captures = 0;
  int sparesPut = 0;
};

// Checks the board after a move against everything that must always hold.
// Plain tests in the loops: the run checks some twenty thousand boards.
void ExpectInvariants(const Tally& tally) {
  int links = 0, uses = 0, pawns = 0;
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      // A cell's use count is the number of used links that touch it.
      int touching = 0;
      for (Direction d = 0; d < 4; ++d) {
        touching += linkUsed[c][r][d];
        touching += linkUsed[c - DirectionStepCol[d]][r - DirectionStepRow[d]][d];
        links += linkUsed[c][r][d];
      }
      const bool ok = useCount[c][r] <= 8 && useCount[c][r] == touching &&
                      (pinkPawn[c][r] == 0 || occupied[c][r] == 1) &&
                      (useCount[c][r] == 0 || occupied[c][r] == 1);
      ASSERT_TRUE(ok) << "cell " << c << "," << r << " use " << useCount[c][r] << " links "
                      << touching << " pawn " << pinkPawn[c][r] << " occupied " << occupied[c][r];
      uses += useCount[c][r];
      pawns += pinkPawn[c][r];
    }
  }
  // Each line takes four links no other line of its direction holds.
  ASSERT_EQ(links, 4 * score);
  ASSERT_EQ(uses, 8 * score);
  ASSERT_EQ(pawns + tally.captures, 24);
  ASSERT_EQ(spareTokens, tally.captures - tally.sparesPut);
  ASSERT_GE(spareTokens, 0);
  ASSERT_LE(spareTokens, 24);
  for (int16_t n = 1; n <= 25; ++n) {
    int16_t x, y;
    TraySlotCentre(n, x, y);
    ASSERT_EQ(graph::getpixel(x, y), n <= spareTokens ? 13 : 1) << "tray slot " << n;
  }
  ExpectMarginUntouched();
}

// With the rings up, a ringed free cell is one the turn's search accepts and
// an unringed free cell one it refuses; the search's lists hold no line twice.
void ExpectRingsMatchTheSearch() {
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      if (occupied[c][r] == 1) continue;
      const bool accepted = FindLinesThrough(c, r);
      if (accepted != (helpMark[c][r] == 1))
        FAIL() << "ring and search differ at " << c << "," << r;
      if (!accepted) continue;
      std::set<std::tuple<int, int, int>> seen;
      for (int16_t n = 1; n <= candidateCount; ++n) {
        ASSERT_TRUE(seen.insert({startCol[n], startRow[n], direction[n]}).second);
      }
      occupied[c][r] = 0;
    }
  }
}

Tally* tally = nullptr;
void TallyCapture() {
  ++tally->captures;
}

using RandomGamesTest = BoardScreen;

TEST_F(RandomGamesTest, InvariantsHoldAfterEveryMoveOfManySeededGames) {
  std::mt19937 rng(20261222);
  int moves = 0, lines = 0, saturated = 0, totalCaptures = 0;
  for (int game = 0; game < 200; ++game) {
    if (helpShown) HideHelp();
    ResetBoard();
    LayStartingPosition();
    Tally t;
    tally = &t;
    for (;;) {
      // The rings of this turn must agree with the search.
      ShowHelp();
      ASSERT_NO_FATAL_FAILURE(ExpectRingsMatchTheSearch()) << "game " << game;
      const int16_t scoreBefore = score;
      if (!RandomTurn(rng, TallyCapture)) break;
      ++moves;
      if (score == scoreBefore) ++t.sparesPut;
      ASSERT_NO_FATAL_FAILURE(ExpectInvariants(t)) << "game " << game << " move " << moves;
    }
    lines += score;
    totalCaptures += t.captures;
    for (int16_t c = 0; c < kBoardSize; ++c)
      for (int16_t r = 0; r < kBoardSize; ++r) saturated += useCount[c][r] == 8;
  }
  tally = nullptr;
  // The games must really reach the rules' corners.
  EXPECT_GT(lines, 200 * 20);
  EXPECT_GT(totalCaptures, 200);
  EXPECT_GT(saturated, 0);
}

}  // namespace
}  // namespace quinta::game::testing
