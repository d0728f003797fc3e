// The same game as the in-process scenario, played through the real program
// from its start under the headless host and a script.
#include "presentation/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "fixture.h"
#include "game/board.h"
#include "game/screen.h"
#include "util/png.h"

namespace quinta::testing {
namespace {

std::string ClickOn(int col, int row) {
  return "click " + std::to_string(24 * col + 30) + " " + std::to_string(18 * row + 22);
}

std::string GameScript() {
  std::vector<std::string> s;
  s.insert(s.end(), 5, "key enter");  // start picture, title, about, two rules pages
  for (auto [c, r] : {std::pair{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}}) s.push_back(ClickOn(c, r));
  s.insert(s.end(), {"key esc", "type s"});
  for (auto [c, r] : {std::pair{5, 6}, {6, 4}, {6, 6}, {3, 6}, {2, 5}}) s.push_back(ClickOn(c, r));
  s.insert(s.end(), {"wait 1000", "click 544 280", ClickOn(3, 8), ClickOn(6, 11), ClickOn(8, 13),
                     ClickOn(2, 9), "wait 1000", "key esc", "type a", "move 610 200", "shot rings",
                     "key esc", "type F", "type ALICE", "key enter", "type n",
                     "key enter"});  // and the closing picture
  std::string text;
  for (const auto& line : s) text += line + "\n";
  return text;
}

uint8_t ColourAt(const util::RgbPicture& p, int x, int y) {
  const uint8_t* px = &p.rgb[3 * (y * p.width + x)];
  for (uint8_t c = 0; c < 16; ++c) {
    const auto& rgb = machine::kStandardColours[c];
    if (rgb[0] == px[0] && rgb[1] == px[1] && rgb[2] == px[2]) return c;
  }
  return 255;
}

class ProgramTest : public GamePlayTest {};

TEST_F(ProgramTest, WholeGameFromTheStartOfTheProgram) {
  for (const char* f : {"QUINTA.PFT", "QUINTA.PCZ"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
  const fs::path script = drive.parent_path() / (TestName() + ".txt");
  std::ofstream(script) << GameScript();
  const fs::path shots = drive.parent_path() / (TestName() + "-shots");
  const fs::path dump = drive.parent_path() / (TestName() + "-text.txt");
  std::vector<std::string> args = {"quinta",        "--headless",   "--script",  script.string(),
                                   "--drive",       drive.string(), "--shots",   shots.string(),
                                   "--screen-dump", dump.string(),  "--adapter", "ega"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  const int status =
      app::Main(static_cast<int>(argv.size()), argv.data(), &presentation::ProgramMain);
  EXPECT_EQ(status, 0);

  std::vector<uint8_t> want(360, 0);
  want[0] = 5;
  for (int i = 0; i < 5; ++i) want[1 + i] = static_cast<uint8_t>("ALICE"[i]);
  want[16] = 12;
  EXPECT_EQ(ReadHostFile(drive / "QUINTA.HSC"), want);

  std::stringstream text;
  text << std::ifstream(dump).rdbuf();
  EXPECT_NE(text.str().find("Thanks for playing QUINTA"), std::string::npos);

  const auto rings = util::ReadPng(shots / "rings.png");
  ASSERT_TRUE(rings.has_value());
  ASSERT_EQ(rings->height, 350);
  auto at = [&](int c, int r) { return ColourAt(*rings, game::CellX(c), game::CellY(r)); };
  EXPECT_EQ(at(2, 9), 14);  // the last token
  EXPECT_EQ(at(1, 4), 14);  // captured pawns
  EXPECT_EQ(at(1, 10), 14);
  EXPECT_EQ(at(16, 16), 13);  // a pawn still standing
  EXPECT_EQ(at(7, 3), 1);     // a ring, filled with the background
  EXPECT_EQ(ColourAt(*rings, game::CellX(7) - 6, game::CellY(3)), 14);
  EXPECT_EQ(ColourAt(*rings, 493, 244), 13);  // one spare token in the tray

  // The score area is what the game screen shows for 12 points.
  Boot(machine::Adapter::Ega);
  OpenGameGraphics();
  game::ClearGameScreen();
  game::StartNewGame();  // the game font, as the score is drawn during play
  game::score = 12;
  game::ShowScore();
  const util::RgbPicture drawn = m_->Frame();
  int differing = 0;
  for (int y = 125; y <= 155; ++y)
    for (int x = 455; x <= 638; ++x) differing += ColourAt(*rings, x, y) != ColourAt(drawn, x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace quinta::testing
