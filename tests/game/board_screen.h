// A machine on an EGA screen with the board's background, and turns played
// by the program's own PlayTurn from clicks through the mouse driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/graphics.h"
#include "game/board.h"
#include "game/lines.h"
#include "game/turn.h"
#include "machine/machine.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/graphics/graph.h"
#include "settings/settings.h"
#include "support/machine_fixture.h"

namespace quinta::game::testing {

// Clicks fed as a turn reads them: the button goes down, comes up once the
// driver has read it down, and the next click waits for a read of it up.
// When no click is left, `host.more` may add one (the end of a line that the
// turn has just shown blue); a turn that waits for a click nobody gives ends.
class BoardScreen : public quinta::testing::BootedMachine {
 protected:
  void SetUp() override {
    withDrive = false;
    host.gapUs = 0;
    host.awaitRelease = true;
    host.feedAtKeyboard = false;
    host.idleLookLimit = 1000;
    Boot(machine::Adapter::Vga);
    settings::ResetSettings();
    mouse::InitMouse();
    display::RegisterLinkedGraphics();
    display::InitGraphicsState();
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    ASSERT_EQ(graph::graphresult(), graph::grOk);
    backgroundColour = 1;
    graph::setbkcolor(1);
    graph::setfillstyle(graph::SOLID_FILL, 1);
    graph::bar(0, 0, graph::getmaxx(), graph::getmaxy());
    graph::settextstyle(display::GameFont, graph::HORIZ_DIR, 1);
    SetUpTray();
    ResetBoard();
    candidateCount = 0;
    helpShown = false;
    mouse::PrepareMouseCursor(15, 0);
  }

  void TearDown() override {
    BootedMachine::TearDown();
    settings::ResetSettings();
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
};

using quinta::testing::TestHost;

inline void ClickCellOf(TestHost& host, int16_t col, int16_t row) {
  host.Click(CellX(col), CellY(row));
}

// One turn of the program: the player clicks the cell (col, row) and, when
// the token ends several lines, the blue end (endCol, endRow). Returns the
// candidate committed, 0 when the cell took nothing.
inline int16_t PlayCell(TestHost& host, int16_t col, int16_t row, int16_t endC = -1,
                        int16_t endR = -1) {
  const int16_t before = score;
  ClickCellOf(host, col, row);
  host.more = [&host, endC, endR] {
    if (candidateCount > 1 && endC >= 0) {
      ClickCellOf(host, endC, endR);
      host.more = nullptr;
    }
  };
  try {
    PlayTurn();
  } catch (const machine::HostStop&) {
    ADD_FAILURE() << "the turn at " << col << "," << row << " waits for a blue end";
  }
  host.more = nullptr;
  if (score == before) return 0;
  return candidateCount == 1 ? 1 : FindCandidateByEnd(endC, endR);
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
