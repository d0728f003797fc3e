/*
 * Checks the search for lines, the playing of a cell, the help rings and the captures against
 * positions drawn as text. Lay puts a picture on the board, PlayCell or FindLinesThrough acts on
 * it, and the tests then read the global board arrays, the candidate list and the screen's pixels.
 * The candidate list is shared state that a search refills, so its entries are read before another
 * search runs. In a picture X is a token, p a pink pawn and a dot a free cell.
 */
#include "game/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board_screen.h"
#include "game/board.h"
#include "settings/settings.h"

namespace quinta::game::testing {
namespace {

// One click and what it must yield. The end cell picks a line when there are several candidates;
// with a single candidate it stays at -1, as no choice is needed.
struct Click {
  int16_t col, row;
  int16_t candidates;  // the search's count; 0: refused
  int16_t endCol = -1, endRow = -1;
};

// The expected use count of a cell, which is the number of used links touching it: a line adds 1
// at each of its ends and 2 at each cell between.
struct Point {
  int16_t col, row, uses;
};

// The picture's top left character lies on (col0, row0). The clicks are played in order on the
// same board, and the points and captures describe the board after the last one.
struct Position {
  const char* name;
  int16_t col0, row0;
  std::vector<std::string> picture;
  std::vector<Click> clicks;
  std::vector<Point> points;
  int16_t captures = 0;
};

// In the first entry the tokens fill columns 2 to 5 and 7 to 9. Column 6 completes the windows
// starting at 2, 3, 4 and 5, hence 4 candidates, and the end (2, 2) picks columns 2 to 6. Column
// 10 then makes 6 to 10, which only meets the first line, so column 6 has 2 uses. In the second
// entry column 9 would need 5 to 9, whose link from 5 to 6 is taken.
const Position kPositions[] = {
    {"lines meet end to end in one direction",
     2,
     2,
     {"XXXX.XXX."},
     {{6, 2, 4, 2, 2}, {10, 2, 1}},
     {{2, 2, 1}, {4, 2, 2}, {6, 2, 2}, {8, 2, 2}, {10, 2, 1}}},
    {"a line sharing one link with a line of its direction is refused",
     2,
     2,
     {"XXXX.XX"},
     {{6, 2, 3, 2, 2}, {9, 2, 0}},
     {{6, 2, 1}, {7, 2, 0}, {8, 2, 0}}},
    {"vertical crosses horizontal",
     3,
     3,
     {"..X..", "..X..", "XX.XX", "..X..", "....."},
     {{5, 5, 1}, {5, 7, 1}},
     {{5, 5, 4}, {3, 5, 1}, {5, 3, 1}, {5, 7, 1}}},
    {"diagonals cross",
     3,
     3,
     {"X....", ".X.X.", ".....", ".X.X.", "X...X"},
     {{5, 5, 1}, {7, 3, 1}},
     {{5, 5, 4}, {3, 3, 1}, {7, 3, 1}, {6, 4, 2}}},
    {"a line through a pink pawn captures it", 2, 8, {"XpXX."}, {{6, 8, 1}}, {{3, 8, 2}}, 1},
    {"a line ending on a pink pawn captures it", 2, 8, {"pXXX."}, {{6, 8, 1}}, {{2, 8, 1}}, 1},
    {"two pink pawns in one line", 2, 8, {"pXpX."}, {{6, 8, 1}}, {{2, 8, 1}, {4, 8, 2}}, 2},
    {"a line along the outermost row", 0, 0, {"XXXX"}, {{4, 0, 1}}, {{0, 0, 1}, {4, 0, 1}}},
    {"a line along the outermost column",
     17,
     13,
     {"X", "X", "X", "X"},
     {{17, 17, 1}},
     {{17, 13, 1}, {17, 17, 1}}},
    {"windows reaching left of column 0 are never free", 0, 0, {"XXX"}, {{3, 0, 0}}, {}},
    {"windows reaching past the bottom right are never free", 14, 17, {"XXX"}, {{17, 17, 0}}, {}},
    {"a point in four lines is saturated and takes no fifth",
     6,
     6,
     {"X.X...", ".XXX..", "XXXX.X", ".XXX..", "X....."},
     {{8, 10, 1}, {10, 10, 1}, {10, 8, 2, 6, 8}, {10, 6, 1}, {12, 8, 0}},
     {{8, 8, 8}, {7, 7, 2}, {10, 8, 1}, {11, 8, 0}}},
};

// GoogleTest finds this overload through the type's namespace and prints the name in place of the
// raw bytes.
void PrintTo(const Position& p, std::ostream* os) {
  *os << p.name;
}

class PositionTest : public BoardScreen, public ::testing::WithParamInterface<Position> {};

TEST_P(PositionTest, ClicksAreJudgedAndCommittedByTheLinkRule) {
  const Position& p = GetParam();
  Lay(p.picture, p.col0, p.row0);
  int pawns = 0;
  for (const auto& row : p.picture)
    pawns += static_cast<int>(std::count(row.begin(), row.end(), 'p'));

  for (const Click& click : p.clicks) {
    SCOPED_TRACE(::testing::Message() << "click " << click.col << "," << click.row);
    if (click.candidates == 0) {
      // A copy of the frame, so that a refused click can be shown to change no pixel.
      const auto before = m_->Frame().rgb;
      EXPECT_EQ(PlayCell(host, click.col, click.row), 0);
      EXPECT_EQ(candidateCount, 0);
      EXPECT_EQ(occupied[click.col][click.row], 0);
      EXPECT_TRUE(m_->Frame().rgb == before) << "a refused click drew";
    } else {
      // Counts the used links of the whole board before the click. The total must grow by exactly
      // 4, so a click with several candidates commits one line and not all of them.
      const int16_t links = [] {
        int16_t n = 0;
        for (int16_t c = 0; c < kBoardSize; ++c)
          for (int16_t r = 0; r < kBoardSize; ++r)
            for (int d = 0; d < 4; ++d) n += linkUsed[c][r][d];
        return n;
      }();
      EXPECT_NE(PlayCell(host, click.col, click.row, click.endCol, click.endRow), 0);
      EXPECT_EQ(candidateCount, click.candidates);
      int16_t after = 0;
      for (int16_t c = 0; c < kBoardSize; ++c)
        for (int16_t r = 0; r < kBoardSize; ++r)
          for (int d = 0; d < 4; ++d) after += linkUsed[c][r][d];
      EXPECT_EQ(after - links, 4);
    }
  }

  for (const Point& point : p.points) {
    EXPECT_EQ(useCount[point.col][point.row], point.uses) << point.col << "," << point.row;
    const uint16_t centre = Pixel(CellX(point.col), CellY(point.row));
    // A cell in the middle of four lines has 4 times 2 uses, and its disc changes from yellow to
    // green.
    if (point.uses == 8) {
      EXPECT_EQ(centre, 2) << "saturated point not green";
    }
    if (point.uses > 0 && point.uses < 8) {
      EXPECT_EQ(centre, 14);
    }
  }
  // Each captured pawn gives one spare token, while its cell stays occupied as a normal token.
  EXPECT_EQ(spareTokens, p.captures);
  int pawnsLeft = 0;
  for (int16_t c = 0; c < kBoardSize; ++c)
    for (int16_t r = 0; r < kBoardSize; ++r) {
      pawnsLeft += pinkPawn[c][r];
      if (pinkPawn[c][r] == 1) {
        EXPECT_EQ(occupied[c][r], 1);
      }
    }
  EXPECT_EQ(pawnsLeft, pawns - p.captures);
  ExpectMarginUntouched();
}

INSTANTIATE_TEST_SUITE_P(Lines, PositionTest, ::testing::ValuesIn(kPositions),
                         [](const ::testing::TestParamInfo<Position>& test) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, and the names must differ. Spaces and commas are
                           // dropped, so two entries must not differ in those alone.
                           std::string name;
                           for (const char* s = test.param.name; *s; ++s)
                             if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                           return name;
                         });

using CandidateTest = BoardScreen;

TEST_F(CandidateTest, ListRunsByDirectionThenFromTheFurthestWindow) {
  // (8, 8) ends a line in each direction, and is the middle of a row.
  Lay({"X...X....", ".X..X....", "..X.X....", "...XX....", "XXXX.XXXX"}, 4, 4);
  // The second picture adds to the first: it supplies the rising diagonal from (4, 12) up to (7,
  // 9), which (8, 8) completes.
  Lay({"...X", "..X.", ".X..", "X..."}, 4, 9);
  ASSERT_TRUE(FindLinesThrough(8, 8));
  ASSERT_EQ(candidateCount, 8);
  // Five of the eight lines lie in row 8, where columns 4 to 7 and 9 to 12 are filled, so the
  // windows starting at 4 to 8 all fit. The candidate arrays count from 1, hence the n - 1 when
  // this table is read.
  const int16_t want[8][5] = {
      // startCol, startRow, stepCol, stepRow, direction
      {8, 4, 0, 1, 0}, {4, 4, 1, 1, 1}, {4, 8, 1, 0, 2}, {5, 8, 1, 0, 2},
      {6, 8, 1, 0, 2}, {7, 8, 1, 0, 2}, {8, 8, 1, 0, 2}, {4, 12, 1, -1, 3},
  };
  for (int16_t n = 1; n <= candidateCount; ++n) {
    SCOPED_TRACE(n);
    const auto& w = want[n - 1];
    EXPECT_EQ(startCol[n], w[0]);
    EXPECT_EQ(startRow[n], w[1]);
    EXPECT_EQ(stepCol[n], w[2]);
    EXPECT_EQ(stepRow[n], w[3]);
    EXPECT_EQ(direction[n], w[4]);
    EXPECT_EQ(endCol[n], w[0] + 4 * w[2]);
    EXPECT_EQ(endRow[n], w[1] + 4 * w[3]);
  }
  // The first entry in list order wins; middle points select nothing.
  EXPECT_EQ(FindCandidateByEnd(8, 8), 1);
  // Either end of a line selects it. (6, 8) is the start of entry 5 although it also lies inside
  // entries 3 and 4, and (12, 8) is the far end of entry 7.
  EXPECT_EQ(FindCandidateByEnd(4, 4), 2);
  EXPECT_EQ(FindCandidateByEnd(6, 8), 5);
  EXPECT_EQ(FindCandidateByEnd(12, 8), 7);
  EXPECT_EQ(FindCandidateByEnd(4, 12), 8);
  EXPECT_EQ(FindCandidateByEnd(8, 6), 0);
  EXPECT_EQ(FindCandidateByEnd(0, 0), 0);
  // The arrays still hold the old entries, so a match here would mean that the count is ignored.
  candidateCount = 0;
  EXPECT_EQ(FindCandidateByEnd(8, 8), 0);
}

using HelpTest = BoardScreen;

// Counted by hand: each arm of the cross with four in a row takes a fifth at
// either end (24 cells), and the cell diagonally outside each inside corner
// closes the diagonal across that corner (4 more); the pink pawns complete
// nothing yet.
const std::vector<std::string> kOpeningRings = {
    "..................",  //
    "..................",  //
    "..................",  //
    ".......o..o.......",  //
    "......o....o......",  //
    "..................",  //
    "....o.o....o.o....",  //
    "...o....oo....o...",  //
    ".......o..o.......",  //
    ".......o..o.......",  //
    "...o....oo....o...",  //
    "....o.o....o.o....",  //
    "..................",  //
    "......o....o......",  //
    ".......o..o.......",  //
    "..................",  //
    "..................",  //
    "..................",  //
};

TEST_F(HelpTest, OpeningPositionRingsTheCellsCountedByHand) {
  LayStartingPosition();
  ShowHelp();
  EXPECT_TRUE(helpShown);
  int rings = 0;
  for (int16_t r = 0; r < kBoardSize; ++r) {
    for (int16_t c = 0; c < kBoardSize; ++c) {
      // The picture is indexed by row first, the board arrays by column first.
      const bool want = kOpeningRings[r][c] == 'o';
      EXPECT_EQ(helpMark[c][r], want ? 1 : 0) << c << "," << r;
      rings += helpMark[c][r];
      if (want) {
        EXPECT_EQ(Pixel(CellX(c), CellY(r)), 1) << "ring is filled with the background";
        EXPECT_EQ(Pixel(CellX(c) - 6, CellY(r)), 14) << "ring outline";
        EXPECT_EQ(occupied[c][r], 0) << "the test must leave the cell free";
      }
    }
  }
  EXPECT_EQ(rings, 28);

  HideHelp();
  EXPECT_FALSE(helpShown);
  for (int16_t r = 0; r < kBoardSize; ++r) {
    for (int16_t c = 0; c < kBoardSize; ++c) {
      EXPECT_EQ(helpMark[c][r], 0);
      if (kOpeningRings[r][c] == 'o') {
        EXPECT_EQ(Pixel(CellX(c) - 6, CellY(r)), 1) << c << "," << r;
      }
    }
  }
}

TEST_F(HelpTest, SpareTokenOnARingedCellOutlivesTheRings) {
  LayStartingPosition();
  ShowHelp();
  // (6, 4) is one of the ringed cells. Hiding the rings must not wipe the token now drawn there,
  // and the next ShowHelp must pass over the cell while still ringing its mirror image (11, 4).
  PutSpareToken(6, 4);
  HideHelp();
  EXPECT_EQ(Pixel(CellX(6), CellY(4)), 3);
  EXPECT_EQ(Pixel(CellX(6) - 6, CellY(4)), 14);
  ShowHelp();
  EXPECT_EQ(helpMark[6][4], 0);
  EXPECT_EQ(helpMark[11][4], 1);
  EXPECT_EQ(Pixel(CellX(6), CellY(4)), 3);
}

TEST_F(HelpTest, TwentyFourCapturesFillSlotsOneToTwentyFour) {
  // Six rows of four pawns make 24. The empty rows between them keep a click in column 4 from
  // completing a vertical or diagonal line, so each click captures just its own four.
  for (int16_t r = 0; r <= 10; r += 2) Lay({"pppp."}, 0, r);
  for (int16_t r = 0; r <= 10; r += 2) ASSERT_NE(PlayCell(host, 4, r), 0) << r;
  EXPECT_EQ(spareTokens, 24);
  // Slot 25 is read as well, to show that the tray's drawing stops after the last token.
  for (int16_t n = 1; n <= 25; ++n) {
    int16_t x, y;
    TraySlotCentre(n, x, y);
    EXPECT_EQ(Pixel(x, y), n <= 24 ? 13 : 1) << "slot " << n;
  }
}

using CaptureSoundTest = BoardScreen;

TEST_F(CaptureSoundTest, EachCapturedPawnBeepsThreeTimesWhenSoundIsOn) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    // Both passes play the same position, so the board has to be emptied of the first one's tokens
    // and spare tokens.
    ResetBoard();
    settings::soundOn = sound;
    Lay({"pXpX."}, 2, 8);
    const size_t before = m_->SpeakerLog().size();
    ASSERT_NE(PlayCell(host, 6, 8), 0);
    int beeps = 0;
    for (size_t i = before; i < m_->SpeakerLog().size(); ++i) {
      const auto& e = m_->SpeakerLog()[i];
      // The log also has entries for switching the speaker off. Counting only the on entries gives
      // 2 pawns times 3 beeps, or 6.
      if (e.on) {
        ++beeps;
        EXPECT_EQ(e.hz, 100u);
      }
    }
    EXPECT_EQ(beeps, sound ? 6 : 0);
    EXPECT_EQ(spareTokens, 2);
  }
  // The sound setting is global and the last pass leaves it off, which would carry over into later
  // tests.
  settings::ResetSettings();
}

}  // namespace
}  // namespace quinta::game::testing
