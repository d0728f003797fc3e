// The game screen of a new game, and the score text.
#include "game/screen.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "game/board.h"
#include "library/text.h"

namespace quinta::testing {
namespace {

// Draws a new game's screen on freshly opened graphics and checks it by single pixels, by colour
// counts within a rectangle and, for the score, by comparing whole areas. NewGame puts the picture
// file on the drive first when a test wants it, then clears the screen and starts the game; the
// score test draws over that result.
class ScreenTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    OpenGameGraphics();
  }
  void NewGame(bool withPicture) {
    if (withPicture)
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", drive / "QUINTA.PFT");
    game::ClearGameScreen();
    game::StartNewGame();
  }
  std::vector<uint8_t> ScoreArea() const {
    std::vector<uint8_t> v;
    for (int y = 125; y <= 155; ++y)
      for (int x = 455; x <= 638; ++x) v.push_back(Pixel(x, y));
    return v;
  }
};

TEST_F(ScreenTest, NewGameLayout) {
  NewGame(true);
  EXPECT_EQ(game::backgroundColour, 1);
  EXPECT_EQ(Pixel(0, 0), 14);  // frame
  EXPECT_EQ(Pixel(639, 349), 14);
  EXPECT_EQ(Pixel(5, 5), 1);       // background
  // The 19 lines each way run from 18 to 450 across and from 13 to 337 down, so 451 and 338 below
  // are the first pixels past them.
  for (int i = 0; i <= 18; ++i) {  // grid, between the tokens
    EXPECT_EQ(Pixel(18 + 24 * i, 15), 11) << i;
    EXPECT_EQ(Pixel(20, 13 + 18 * i), 11) << i;
  }
  EXPECT_EQ(Pixel(451, 100), 1);   // nothing right of the grid
  EXPECT_EQ(Pixel(18, 338), 1);    // nor below it
  EXPECT_EQ(Pixel(468, 280), 13);  // tray (468, 226)-(621, 337)
  EXPECT_EQ(Pixel(621, 280), 13);
  EXPECT_EQ(Pixel(544, 226), 13);
  EXPECT_EQ(Pixel(544, 337), 13);
  EXPECT_EQ(Pixel(game::CellX(7), game::CellY(4)), 14);   // the cross
  EXPECT_EQ(Pixel(game::CellX(16), game::CellY(1)), 13);  // a pink pawn
  EXPECT_GT(CountColour(455, 85, 638, 115, 10), 0);       // title
  EXPECT_GT(CountColour(455, 85, 638, 115, 8), 0);        // its shadow
  EXPECT_GT(CountColour(455, 125, 638, 155, 11), 0);      // score
  EXPECT_GT(CountColour(499, 28, 590, 80, 14), 0);        // picture
  EXPECT_GT(CountColour(502, 30, 593, 82, 8), 0);         // its shadow
}

TEST_F(ScreenTest, MissingPictureFileOnlyLeavesThePictureOut) {
  NewGame(false);
  // The rectangle spans both the picture's place and its shadow's, which lies 3 right and 2 down.
  EXPECT_EQ(CountColour(499, 28, 593, 82, 14), 0);
  EXPECT_EQ(CountColour(499, 28, 593, 82, 8), 0);
  EXPECT_GT(CountColour(455, 85, 638, 115, 10), 0);
}

TEST_F(ScreenTest, ScoreTextIsRightAlignedOnFourWithItsWord) {
  NewGame(false);
  const std::pair<int16_t, const char*> cases[] = {{0, "   0 point"},
                                                   {1, "   1 point"},
                                                   {2, "   2 points"},
                                                   {12, "  12 points"},
                                                   {1234, "1234 points"}};
  for (auto [points, text] : cases) {
    game::score = points;
    game::ShowScore();
    const auto shown = ScoreArea();
    // Wiped to the background first, or pixels of the score just shown would stay and could hide a
    // difference.
    graph::setfillstyle(graph::SOLID_FILL, 1);
    graph::bar(455, 125, 638, 155);
    // No font, colour or alignment is set here: the text is drawn with the settings in force after
    // ShowScore.
    graph::outtextxy(game::PanelCentre(), 140, text);
    EXPECT_EQ(shown, ScoreArea()) << text;
  }
}

}  // namespace
}  // namespace quinta::testing
