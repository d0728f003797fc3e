// The pause prompt, the high-score step and games one after the other.
#include "game/playloop.h"

#include <gtest/gtest.h>

#include "display/adapter.h"
#include "fixture.h"
#include "game/board.h"
#include "game/highscores.h"
#include "game/lines.h"
#include "game/screen.h"
#include "library/startup.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "presentation/program.h"

namespace quinta::testing {
namespace {

using game::CellX;
using game::CellY;

class PauseTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    mouse::InitMouse();
    OpenGameGraphics();
    game::ClearGameScreen();
    game::StartNewGame();
    game::ShowHelp();
    m_->SetHost(&host);
  }
};

TEST_F(PauseTest, BandComesAfterTheShrinkingFrameAndLeavesNoTrace) {
  const auto before = m_->Planes();
  const uint64_t start = m_->Now();
  game::helpWanted = true;
  host.Do([this, start](machine::Machine&) {
    EXPECT_GE(m_->Now() - start, 68 * 200'000u);  // 68 steps of 200 ms
    EXPECT_LT(m_->Now() - start, 14'000'000u);
    EXPECT_EQ(Pixel(146, 146), 13);  // border of the band (146, 146)-(493, 203)
    EXPECT_EQ(Pixel(493, 203), 13);
    EXPECT_EQ(Pixel(149, 149), 1);
    EXPECT_GT(CountColour(146, 146, 493, 203, 10), 0);  // its text
    EXPECT_EQ(CountColour(0, 0, 639, 349, 12), 0);      // no frame left
  });
  host.Type("x").Key(0x10, 0).Key(0x10, 17).Type("r");  // only A, F, R, S, Esc answer
  EXPECT_EQ(game::PausePrompt(), 'R');
  EXPECT_EQ(m_->Planes(), before);
}

TEST_F(PauseTest, AnswersComeBackInUpperCase) {
  const std::pair<char, library::KeyCode> answers[] = {
      {'a', 'A'}, {'S', 'S'}, {'f', 'F'}, {'R', 'R'}, {27, 27}};
  for (auto [typed, want] : answers) {
    host.Key(typed == 27 ? 0x01 : TestHost::ScanOf(typed), static_cast<uint8_t>(typed));
    EXPECT_EQ(game::PausePrompt(), want);
  }
}

TEST_F(PauseTest, ScoreOutsideTheTableAsksNoName) {
  for (int k = 1; k <= 20; ++k) {
    game::highScores[k].SetPlayerName("TOP");
    game::highScores[k].points = 100;
  }
  game::score = 99;
  host.Do([this](machine::Machine&) {
    // Waiting for the answer already: no "_" in yellow anywhere.
    EXPECT_EQ(CountColour(1, 65, 638, 300, 14), 0);  // inside the yellow frame
  });
  host.Type("q").Type("o");
  EXPECT_EQ(game::RecordHighScore(), 'O');
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
  EXPECT_EQ(game::highScores[20].points, 100);
}

int16_t loopKind = 3;

void Body() {
  presentation::InitSubsystems();
  settings::GameScreenKind = loopKind;
  mouse::ShowDriverCursor(false);
  game::LoadHighScores();
  game::PlayLoop();
}

class LoopTest : public GamePlayTest {};

TEST_F(LoopTest, AnotherGameStartsAfreshAndARepeatIsNotStored) {
  host.Click(CellX(11), CellY(4));
  host.Esc().Type("s").Esc().Type("f");
  // Backspace on an empty name does nothing; the 16th and 17th letters and
  // an arrow are ignored.
  host.Key(0x0E, 8).Type("ABCDEFGHIJKLMNOPQ").Key(0x48, 0).Enter().Type("o");
  host.Move(610, 200);
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::score, 0);
    EXPECT_EQ(game::spareTokens, 0);
    EXPECT_TRUE(game::helpWanted);
    EXPECT_TRUE(game::helpShown);
    EXPECT_EQ(game::occupied[11][4], 0);
    EXPECT_EQ(game::linkUsed[7][4][2], 0);
    EXPECT_EQ(Pixel(CellX(11), CellY(4)), 1);  // ringed again, not played
    EXPECT_EQ(game::highScores[1].playerName(), "ABCDEFGHIJKLMNO");
    fs::remove(drive / "QUINTA.HSC");
  });
  // Score 0 with an empty name is the same as the empty entry below it.
  host.Esc().Type("F").Enter().Esc();
  Boot(machine::Adapter::Ega);
  m_->SetHost(&host);
  EXPECT_EQ(rt::RunProgram(&Body), 0);
  EXPECT_TRUE(host.Done());
  EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
  EXPECT_EQ(game::highScores[2].points, 0);
  EXPECT_TRUE(game::highScores[2].playerName().empty());
}

}  // namespace
}  // namespace quinta::testing
