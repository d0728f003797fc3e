// Many seeded games played through the program's turn, every move judged by
// the rules as stated here: a line is five tokens in a row across, down or on
// a diagonal, one of them the new token, sharing no link with a line of its
// direction made before. The legal lines are listed by brute force from the
// tokens and the lines made, never by the program's own line test.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "board_screen.h"
#include "game/board.h"
#include "game/lines.h"
#include "playout.h"

namespace quinta::game::testing {
namespace {

constexpr int kStep[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};

// A line by its first cell and direction.
using Line = std::tuple<int, int, int>;

struct Rules {
  bool token[kBoardSize][kBoardSize] = {};
  std::vector<Line> made;

  static bool OnBoard(int c, int r) { return c >= 0 && c < kBoardSize && r >= 0 && r < kBoardSize; }
  // Two lines of one direction on one row of cells share a link when their
  // first cells are fewer than four steps apart (four apart, they only meet).
  bool SharesALink(const Line& l) const {
    const auto [c, r, d] = l;
    for (const auto& [c2, r2, d2] : made) {
      if (d2 != d) continue;
      for (int k = -3; k <= 3; ++k)
        if (c2 == c + k * kStep[d][0] && r2 == r + k * kStep[d][1]) return true;
    }
    return false;
  }
  // The lines a token on the free cell (c, r) would complete.
  std::set<Line> LegalThrough(int c, int r) const {
    std::set<Line> lines;
    for (int d = 0; d < 4; ++d) {
      for (int k = 0; k < 5; ++k) {
        const int c0 = c - k * kStep[d][0], r0 = r - k * kStep[d][1];
        bool full = true;
        for (int i = 0; i < 5 && full; ++i) {
          const int ci = c0 + i * kStep[d][0], ri = r0 + i * kStep[d][1];
          full = OnBoard(ci, ri) && (i == k || token[ci][ri]);
        }
        if (full && !SharesALink({c0, r0, d})) lines.insert({c0, r0, d});
      }
    }
    return lines;
  }
};

// The links the program marked used since `before`: one line of four links.
std::vector<std::tuple<int, int, int>> NewLinks(const LinkGrid& before) {
  std::vector<std::tuple<int, int, int>> links;
  for (int16_t c = kGridLow; c <= kGridHigh; ++c)
    for (int16_t r = kGridLow; r <= kGridHigh; ++r)
      for (int d = 0; d < 4; ++d)
        if (linkUsed[c][r][d] != before[c][r][d]) links.push_back({c, r, d});
  return links;
}

void ExpectInvariants(int sparesPut) {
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
  ASSERT_EQ(links, 4 * score);
  ASSERT_EQ(uses, 8 * score);
  ASSERT_EQ(spareTokens, 24 - pawns - sparesPut);
  ASSERT_GE(spareTokens, 0);
  for (int16_t n = 1; n <= 25; ++n) {
    int16_t x, y;
    TraySlotCentre(n, x, y);
    ASSERT_EQ(graph::getpixel(x, y), n <= spareTokens ? 13 : 1) << "tray slot " << n;
  }
  ExpectMarginUntouched();
}

using RandomGamesTest = BoardScreen;

TEST_F(RandomGamesTest, EveryMoveOfManySeededGamesFollowsTheRules) {
  std::mt19937 rng(20261222);
  int moves = 0, lines = 0, saturated = 0, captures = 0, spares = 0;
  // Each move goes through the program's turn and a brute-force judge: a
  // hundred games keep the sanitizer run within seconds.
  constexpr int kGames = 100;
  for (int game = 0; game < kGames; ++game) {
    SCOPED_TRACE(::testing::Message() << "game " << game);
    if (helpShown) HideHelp();
    ResetBoard();
    LayStartingPosition();
    Rules rules;
    for (int16_t c = 0; c < kBoardSize; ++c)
      for (int16_t r = 0; r < kBoardSize; ++r) rules.token[c][r] = occupied[c][r] == 1;
    int sparesPut = 0;
    for (;;) {
      ShowHelp();
      // The rings mark exactly the free cells where a line can be made.
      for (int16_t c = 0; c < kBoardSize; ++c)
        for (int16_t r = 0; r < kBoardSize; ++r)
          if (!rules.token[c][r] && (helpMark[c][r] == 1) == rules.LegalThrough(c, r).empty())
            FAIL() << "ring at " << c << "," << r << ": " << helpMark[c][r];
      const LinkGrid links = linkUsed;
      const int16_t scoreBefore = score, sparesBefore = spareTokens;
      if (!RandomTurn(rng, host)) break;
      ++moves;
      // The cell that changed from free to a token is the one played.
      int played = 0, pc = -1, pr = -1;
      for (int16_t c = 0; c < kBoardSize; ++c)
        for (int16_t r = 0; r < kBoardSize; ++r)
          if (!rules.token[c][r] && occupied[c][r] == 1) ++played, pc = c, pr = r;
      ASSERT_LE(played, 1);
      if (score == scoreBefore) {
        // A spare token made no line; it went from the tray to a free cell.
        ASSERT_TRUE(NewLinks(links).empty());
        if (played == 1) {
          ASSERT_EQ(spareTokens, sparesBefore - 1);
          ++sparesPut;
          ++spares;
          rules.token[pc][pr] = true;
        }
      } else {
        ASSERT_EQ(score, scoreBefore + 1);
        ASSERT_EQ(played, 1);
        const std::set<Line> legal = rules.LegalThrough(pc, pr);
        // The blue ends were those of exactly the legal lines.
        std::set<Line> shown;
        for (int16_t n = 1; n <= candidateCount; ++n)
          shown.insert({startCol[n], startRow[n], direction[n]});
        ASSERT_EQ(shown, legal) << "at " << pc << "," << pr;
        const auto added = NewLinks(links);
        ASSERT_EQ(added.size(), 4u);
        const auto [c0, r0, d] = *std::min_element(added.begin(), added.end());
        // Four links in a row: the line's first cell and the three after it.
        for (int k = 0; k < 4; ++k) {
          const std::tuple<int, int, int> link{c0 + k * kStep[d][0], r0 + k * kStep[d][1], d};
          ASSERT_NE(std::find(added.begin(), added.end(), link), added.end()) << k;
        }
        const Line made{c0, r0, d};
        ASSERT_EQ(legal.count(made), 1u) << "line from " << c0 << "," << r0 << " direction " << d;
        rules.made.push_back(made);
        rules.token[pc][pr] = true;
      }
      ASSERT_NO_FATAL_FAILURE(ExpectInvariants(sparesPut)) << "move " << moves;
    }
    lines += score;
    int pawns = 0;
    for (int16_t c = 0; c < kBoardSize; ++c)
      for (int16_t r = 0; r < kBoardSize; ++r) {
        saturated += useCount[c][r] == 8;
        pawns += pinkPawn[c][r];
      }
    captures += 24 - pawns;
  }
  // The games must really reach the rules' corners.
  EXPECT_GT(lines, kGames * 20);
  EXPECT_GT(captures, kGames);
  EXPECT_GT(saturated, 0);
  EXPECT_GT(spares, kGames);
}

}  // namespace
}  // namespace quinta::game::testing
