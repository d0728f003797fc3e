/*
 * Lays small positions on the simulated screen, shows the hint and reads back pixels and the flag
 * hintShown. Where a hint appears, HideHint must also undo it: one test compares the whole screen
 * with a copy taken before. The last test lays no token, so it checks the beep and the time spent
 * instead.
 */
#include "game/hint.h"

#include <gtest/gtest.h>

#include <vector>

#include "board_screen.h"
#include "settings/settings.h"

namespace quinta::game::testing {
namespace {

class HintTest : public BoardScreen {
 protected:
  void TearDown() override {
    // The flag is global, and a failed ASSERT leaves a test before its HideHint, so it is cleared
    // here for the next test.
    hintShown = false;
    BoardScreen::TearDown();
  }
  std::vector<uint16_t> Screen() const {
    std::vector<uint16_t> v;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) v.push_back(Pixel(x, y));
    return v;
  }
  // The frame of the hint round a cell's token, on its top edge.
  static bool Framed(int16_t c, int16_t r) { return Pixel(CellX(c), CellY(r) - 7) == kHintColour; }
};

TEST_F(HintTest, SeveralLinesFrameTheChosenEndsAndTheMarksLeaveNoTrace) {
  Lay({"..X..", "..X..", "XX.XX", "..X..", "..X.."}, 3, 3);  // (5, 5) only, two lines
  const auto before = Screen();
  ShowHint();
  ASSERT_TRUE(hintShown);
  EXPECT_EQ(Pixel(CellX(5), CellY(5)), kHintColour);
  const bool vertical = Framed(5, 3) && Framed(5, 7);
  const bool horizontal = Framed(3, 5) && Framed(7, 5);
  EXPECT_NE(vertical, horizontal);
  // The sum rules out a stray third frame, which the comparison above would let through.
  EXPECT_EQ(Framed(5, 3) + Framed(5, 7) + Framed(3, 5) + Framed(7, 5), 2);
  HideHint();
  EXPECT_FALSE(hintShown);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(occupied[5][5], 0);  // the board is the game's to change
}

TEST_F(HintTest, WithOnlyASpareTokenToPlayTheTrayIsFramed) {
  Lay({"XXX.."}, 2, 2);
  AddSpareToken();
  ShowHint();
  ASSERT_TRUE(hintShown);
  EXPECT_EQ(Pixel(trayLeft - 2, trayTop + 20), kHintColour);
  int marked = 0;
  // The row holds columns 2 to 4. A token on 0, 1, 5 or 6 makes four of a window of five, such as
  // 1 to 5.
  for (int16_t c : {0, 1, 5, 6}) marked += Pixel(CellX(c), CellY(2)) == kHintColour;
  EXPECT_EQ(marked, 1);  // a cell of a line one token short
  HideHint();
  EXPECT_EQ(Pixel(trayLeft - 2, trayTop + 20), 1);
}

TEST_F(HintTest, NoMoveLeftGivesOneLowBeepWhenSoundIsOnAndMarksNothing) {
  for (bool sound : {true, false}) {
    settings::soundOn = sound;
    const auto before = Screen();
    const size_t beeps = m_->SpeakerLog().size();
    const uint64_t start = m_->Now();
    ShowHint();
    const uint64_t spent = m_->Now() - start;
    EXPECT_FALSE(hintShown);
    EXPECT_EQ(Screen(), before);
    const auto& log = m_->SpeakerLog();
    ASSERT_EQ(log.size() - beeps, sound ? 2u : 0u);  // on, then off
    if (sound) {
      EXPECT_TRUE(log[beeps].on);
      EXPECT_LT(log[beeps].hz, 100u);
    } else {
      // Timed only in silence, where no beep can add to the clock.
      EXPECT_EQ(spent, kHintCostMs * 1000u);  // the search's fixed charge
    }
  }
  settings::soundOn = true;
}

}  // namespace
}  // namespace quinta::game::testing
