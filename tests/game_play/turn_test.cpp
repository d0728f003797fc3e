// The mouse and the keys turned into actions, and what a turn does with them.
#include "game/turn.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "game/board.h"
#include "game/lines.h"
#include "game/screen.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"

namespace quinta::testing {
namespace {

using game::CellX;
using game::CellY;

// Every test queues its input on the host first and only then calls WaitForAction or PlayTurn. The
// queue is played from inside those calls, at the program's looks at the keyboard and mouse.
class TurnTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    mouse::InitMouse();
    OpenGameGraphics();
    game::ClearGameScreen();
    game::StartNewGame();
    mouse::PrepareMouseCursor(15, 0);
    // Attached last, so the looks made while the game is being set up don't reach the script.
    m_->SetHost(&host);
  }
  struct Result {
    uint8_t action;
    int16_t col, row;
  };
  // The cell starts as -1, -1, so an action that writes no cell can't be taken for cell 0, 0.
  Result Wait() {
    Result r{0, -1, -1};
    r.action = game::WaitForAction(r.col, r.row);
    return r;
  }
};

struct ClickCase {
  int x, y;
  int16_t col, row;  // -1: ignored
};

// The expected cells are (x - 18) / 24 and (y - 13) / 18, rounded down: x = 449 gives 431 / 24 =
// 17 and y = 100 gives 87 / 18 = 4. A point on an inner line belongs to the cell after it, as x =
// 42 gives 24 / 24 = 1, but the outer lines at 18, 450 and 13 count as outside.
TEST_F(TurnTest, ClicksOnTheGridGiveTheCellInsideItsOuterLines) {
  const ClickCase
      cases[] =
          {
              {19, 100, 0, 4},   {449, 100, 17, 4}, {18, 100, -1, 0}, {450, 100, -1, 0},
              {100, 14, 3, 0},   {100, 13, -1, 0},  {42, 31, 1, 1},   {43, 30, 1, 0},
              {100, 333, 3, 17},  // the driver's limit keeps the hand above y = 334
          };
  for (const ClickCase& c : cases) {
    host.Click(c.x, c.y);
    // An ignored click leaves WaitForAction waiting, so a second click must end it. Getting cell
    // 9, 9 proves that the first was passed over.
    if (c.col < 0) host.Click(CellX(9), CellY(9));  // the click that counts
    const Result r = Wait();
    EXPECT_EQ(r.action, game::kActionCell) << c.x << "," << c.y;
    EXPECT_EQ(r.col, c.col < 0 ? 9 : c.col) << c.x << "," << c.y;
    EXPECT_EQ(r.row, c.col < 0 ? 9 : c.row) << c.x << "," << c.y;
  }
}

// The host lets go of the button before it moves the mouse, so the cell has to come from a
// position read after the release.
TEST_F(TurnTest, TheCellIsWhereTheButtonWasReleased) {
  host.Drag(CellX(2), CellY(2), CellX(5), CellY(7));
  const Result r = Wait();
  EXPECT_EQ(r.col, 5);
  EXPECT_EQ(r.row, 7);
}

TEST_F(TurnTest, TrayClicksCountInsideItsBorder) {
  // The points below are counted from this corner: 469 and 227 are the first column and row inside
  // the border.
  ASSERT_EQ(game::trayLeft, 468);
  ASSERT_EQ(game::trayTop, 226);
  const ClickCase inside[] = {{469, 227, 0, 0}, {620, 300, 0, 0}, {544, 333, 0, 0}};
  for (const ClickCase& c : inside) {
    host.Click(c.x, c.y);
    EXPECT_EQ(Wait().action, game::kActionTray) << c.x << "," << c.y;
  }
  const ClickCase outside[] = {
      {468, 300, 0, 0}, {621, 300, 0, 0}, {544, 226, 0, 0}, {544, 200, 0, 0}};
  for (const ClickCase& c : outside) {
    // Esc ends the wait that the ignored click leaves open.
    host.Click(c.x, c.y).Esc();
    EXPECT_EQ(Wait().action, game::kActionPause) << c.x << "," << c.y;
  }
}

TEST_F(TurnTest, RightClicksAndOtherKeysAreIgnored) {
  host.Click(CellX(3), CellY(3), 2).Type("x").Key(0x48, 0).Click(CellX(4), CellY(5));
  const Result r = Wait();
  EXPECT_EQ(r.action, game::kActionCell);
  EXPECT_EQ(r.col, 4);
  EXPECT_EQ(r.row, 5);
}

// Ctrl with a letter sends the letter's number in the alphabet, so 17 is Ctrl+Q and 24 is Ctrl+X.
// Alt+Q and F1 both send character 0 and differ only in scan code.
TEST_F(TurnTest, EscAndTheQuitKeysPauseAndF1AsksForHelp) {
  struct KeyCase {
    uint8_t scan, ch, action;
  };
  const KeyCase cases[] = {{0x01, 27, 27},
                           {0x10, 0, 27},  // Alt+Q
                           {0x10, 17, 27},
                           {0x2D, 24, 27},
                           {0x3B, 0, 63}};
  for (const KeyCase& k : cases) {
    host.Key(k.scan, k.ch);
    int16_t col = -7, row = -7;
    EXPECT_EQ(game::WaitForAction(col, row), k.action) << int(k.ch);
    EXPECT_EQ(col, -7);  // no cell for a key
  }
}

// Both switches and their checks happen inside the single Wait below, because Ctrl+B is handled
// without ending the wait. Each pause of 300 ms outlasts the 100 ms beep.
TEST_F(TurnTest, CtrlBSwitchesTheSoundWithOneBeepWhenItComesOn) {
  settings::soundOn = true;
  host.Key(0x30, 2).Wait(300).Do([this](machine::Machine&) {
    EXPECT_FALSE(settings::soundOn);
    EXPECT_TRUE(m_->SpeakerLog().empty());
  });
  host.Key(0x30, 2).Wait(300).Do([this](machine::Machine&) {
    EXPECT_TRUE(settings::soundOn);
    ASSERT_EQ(m_->SpeakerLog().size(), 2u);
    EXPECT_EQ(m_->SpeakerLog()[0].hz, 100u);
    EXPECT_NEAR(double(m_->SpeakerLog()[1].us - m_->SpeakerLog()[0].us), 100'000, 1'000);
  });
  host.Esc();
  EXPECT_EQ(Wait().action, game::kActionPause);
}

TEST_F(TurnTest, CursorIsDrawnOnlyWhileWaiting) {
  const auto before = m_->Planes();
  // The check runs while the program is still waiting, the only time the cursor is on the screen.
  host.Move(300, 200).Do([this](machine::Machine&) { EXPECT_EQ(Pixel(300, 200), 15); });
  host.Esc();
  Wait();
  EXPECT_EQ(m_->Planes(), before);
}

// PlayTurn returns what was clicked, not whether a token was placed, so a refused cell still gives
// kActionCell.
TEST_F(TurnTest, ClicksThatMakeNoLineChangeNothing) {
  const auto before = m_->Planes();
  host.Click(CellX(7), CellY(4));  // occupied
  EXPECT_EQ(game::PlayTurn(), game::kActionCell);
  host.Click(CellX(0), CellY(0));  // free, no line
  EXPECT_EQ(game::PlayTurn(), game::kActionCell);
  EXPECT_EQ(game::occupied[0][0], 0);
  EXPECT_EQ(game::score, 0);
  EXPECT_EQ(m_->Planes(), before);
}

TEST_F(TurnTest, OneCandidateIsCommittedAtOnce) {
  host.Click(CellX(11), CellY(4));
  EXPECT_EQ(game::PlayTurn(), game::kActionCell);
  EXPECT_EQ(game::score, 1);
  EXPECT_EQ(game::linkUsed[7][4][2], 1);
  for (int16_t c = 7; c <= 11; ++c) EXPECT_EQ(Pixel(CellX(c), CellY(4)), 14);
}

// The script holds one click. A turn that waited for a second would run into the host's idle limit
// and be stopped.
TEST_F(TurnTest, TrayClickWithoutSpareTokensOnlyBeeps) {
  settings::soundOn = true;
  host.Click(544, 280);
  EXPECT_EQ(game::PlayTurn(), game::kActionTray);
  EXPECT_EQ(m_->SpeakerLog().size(), 2u);
}

struct SpareCase {
  const char* what;
  bool escape;
  int x, y;  // the second click, when not Esc
  uint8_t action;
  bool placed;
};

// Each round starts with one spare token: a placed one is used up by the turn, and one left over
// is removed at the end of the round.
TEST_F(TurnTest, PlacingASpareToken) {
  const SpareCase cases[] = {
      {"on a free cell", false, CellX(0), CellY(0), game::kActionCell, true},
      {"on an occupied cell", false, CellX(7), CellY(4), game::kActionCell, false},
      {"a second tray click", false, 544, 280, game::kActionTray, false},
      {"Esc", true, 0, 0, game::kActionPause, false},
  };
  settings::soundOn = false;
  for (const SpareCase& c : cases) {
    game::occupied[0][0] = 0;
    game::AddSpareToken();
    // This runs between the two clicks, once the turn has taken the first and waits for the place.
    host.Click(544, 280).Do([](machine::Machine&) {
      EXPECT_EQ(mouse::CursorOutlineColour, 13);  // a light magenta hand
    });
    if (c.escape) {
      host.Esc();
    } else {
      host.Click(c.x, c.y);
    }
    EXPECT_EQ(game::PlayTurn(), c.action) << c.what;
    EXPECT_EQ(mouse::CursorOutlineColour, 15) << c.what;
    EXPECT_EQ(game::spareTokens, c.placed ? 0 : 1) << c.what;
    if (c.placed) {
      EXPECT_EQ(game::occupied[0][0], 1);
      EXPECT_EQ(Pixel(CellX(0), CellY(0)), 3);
      EXPECT_EQ(Pixel(493, 244), 1);  // the tray disc is wiped
    } else {
      game::RemoveSpareToken();
    }
  }
}

}  // namespace
}  // namespace quinta::testing
