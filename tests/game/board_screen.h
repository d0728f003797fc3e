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
#include "platform/platform.h"
#include "presentation/settings.h"

namespace quinta::game::testing {

// Left clicks fed at the program's looks at the mouse: the button goes down,
// comes up once the driver has read it down, and the next click waits for a
// read of it up. When no click is left, `more` may add one (the end of a
// line that the turn has just shown blue).
class ClickHost : public machine::Host {
 public:
  std::deque<std::pair<int, int>> clicks;
  std::function<void()> more;

  void OnLook(machine::Machine& m, machine::Look look) override {
    if (look != machine::Look::Mouse) return;
    if (state_ == State::Down) {
      if (m.ButtonReads() > reads_) {
        m.ReleaseButtons(m.Buttons(), 0);
        reads_ = m.ButtonReads();
        state_ = State::Up;
      }
      return;
    }
    if (state_ == State::Up && m.ButtonReads() <= reads_) return;
    state_ = State::Idle;
    if (clicks.empty() && more) more();
    if (clicks.empty()) {
      // A turn that waits for a click nobody gives.
      if (++idleLooks_ > 1000) throw machine::HostStop{124};
      return;
    }
    idleLooks_ = 0;
    m.MoveMouse(clicks.front().first, clicks.front().second);
    m.PressButtons(1);
    clicks.pop_front();
    reads_ = m.ButtonReads();
    state_ = State::Down;
  }

 private:
  enum class State { Idle, Down, Up };
  State state_ = State::Idle;
  uint64_t reads_ = 0;
  int idleLooks_ = 0;
};

class BoardScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::Config config;
    config.adapter = machine::Adapter::Vga;
    machine_ = std::make_unique<machine::Machine>(config);
    machine_->SetHost(&host);
    platform::Bind(machine_.get());
    presentation::ResetSettings();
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
    platform::Bind(nullptr);
    machine_.reset();
    presentation::ResetSettings();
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
  ClickHost host;
};

inline void ClickCellOf(ClickHost& host, int16_t col, int16_t row) {
  host.clicks.push_back({CellX(col), CellY(row)});
}

// One turn of the program: the player clicks the cell (col, row) and, when
// the token ends several lines, the blue end (endCol, endRow). Returns the
// candidate committed, 0 when the cell took nothing.
inline int16_t PlayCell(ClickHost& host, int16_t col, int16_t row, int16_t endC = -1,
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
