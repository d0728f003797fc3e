// A machine on an EGA screen with the board's background, and the moves of a
// turn, for the board and line tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/lines.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"

namespace quinta::game::testing {

inline int captureCount = 0;
inline void CountCapture() {
  ++captureCount;
}

class BoardScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::Config config;
    config.adapter = machine::Adapter::Vga;
    machine_ = std::make_unique<machine::Machine>(config);
    platform::Bind(machine_.get());
    graph::ResetGraphics();
    ASSERT_GE(graph::registerbgidriver(graph::EgaVgaDriver), 0);
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    ASSERT_EQ(graph::graphresult(), graph::grOk);
    backgroundColour = 1;
    graph::setbkcolor(1);
    graph::setfillstyle(graph::SOLID_FILL, 1);
    graph::bar(0, 0, graph::getmaxx(), graph::getmaxy());
    SetUpTray();
    ResetBoard();
    candidateCount = 0;
    helpShown = false;
    captureCount = 0;
  }

  void TearDown() override {
    graph::ResetGraphics();
    platform::Bind(nullptr);
    machine_.reset();
  }

  static uint16_t Pixel(int x, int y) {
    return graph::getpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }

  // Lays a picture whose first character is cell (col0, row0): 'X' a token,
  // 'p' a pink pawn, anything else a free cell.
  static void Lay(const std::vector<std::string>& rows, int16_t col0 = 0, int16_t row0 = 0) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const auto col = static_cast<int16_t>(col0 + c), row = static_cast<int16_t>(row0 + r);
        if (rows[r][c] == 'X') PutToken(col, row);
        if (rows[r][c] == 'p') PutPinkPawn(col, row);
      }
    }
  }

  std::unique_ptr<machine::Machine> machine_;
};

// What a turn does with a click on the free cell (col, row) that the search
// accepts, the player choosing the candidate with the end (endCol, endRow),
// or the only one. Returns the committed entry, 0 when the search refused
// the cell or the end selects nothing.
inline int16_t PlayCell(int16_t col, int16_t row, int16_t endC = -1, int16_t endR = -1,
                        CaptureSignal signal = CountCapture) {
  if (occupied[col][row] != 0 || !FindLinesThrough(col, row)) return 0;
  if (helpShown) HideHelp();
  PutToken(col, row);
  for (int16_t n = 1; n <= candidateCount; ++n) {
    HighlightEnd(startCol[n], startRow[n]);
    HighlightEnd(endCol[n], endRow[n]);
  }
  const int16_t chosen = candidateCount == 1 ? 1 : FindCandidateByEnd(endC, endR);
  if (chosen == 0) return 0;
  for (int16_t n = 1; n <= candidateCount; ++n) {
    PutToken(startCol[n], startRow[n]);
    PutToken(endCol[n], endRow[n]);
  }
  PutToken(col, row);
  CommitLine(chosen, signal);
  ++score;
  return chosen;
}

inline bool IsPlayable(int c, int r) {
  return c >= 0 && c < kBoardSize && r >= 0 && r < kBoardSize;
}

// Every entry of every grid outside the playable cells is 0.
inline void ExpectMarginUntouched() {
  for (int16_t c = kGridLow; c <= kGridHigh; ++c) {
    for (int16_t r = kGridLow; r <= kGridHigh; ++r) {
      if (IsPlayable(c, r)) continue;
      const int16_t* links = linkUsed[c][r];
      if (occupied[c][r] | pinkPawn[c][r] | useCount[c][r] | helpMark[c][r] | links[0] | links[1] |
          links[2] | links[3]) {
        FAIL() << "margin cell " << c << "," << r << " written";
      }
    }
  }
}

}  // namespace quinta::game::testing
