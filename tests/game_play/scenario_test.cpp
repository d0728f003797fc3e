// A whole game played through the mouse and the keys, from the board's
// starting position to the high-score file and the end of the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "display/adapter.h"
#include "display/graphics.h"
#include "fixture.h"
#include "game/board.h"
#include "game/highscores.h"
#include "game/hint.h"
#include "game/lines.h"
#include "game/playloop.h"
#include "game/screen.h"
#include "library/startup.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "presentation/program.h"
#include "util/png.h"

namespace quinta::testing {
namespace {

using game::CellX;
using game::CellY;

int16_t screenKind = 3;

// What the start-up does before the play loop.
void Body() {
  presentation::InitSubsystems();
  settings::GameScreenKind = screenKind;
  if (mouse::MousePresent) mouse::ShowDriverCursor(false);
  game::LoadHighScores();
  game::PlayLoop();
}

struct Cell {
  int16_t col, row;
};

class ScenarioTest : public GamePlayTest {
 protected:
  void Click(Cell c) { host.Click(CellX(c.col), CellY(c.row)); }
  // Away from every place a check looks at.
  void Park() { host.Move(610, 200); }
  void Shot(const std::string& name) {
    host.Do([name](machine::Machine& mm) {
      const fs::path dir = fs::path(QUINTA_BINARY_DIR) / "game_play-shots";
      fs::create_directories(dir);
      ASSERT_TRUE(util::WritePng(dir / (name + ".png"), mm.Frame()));
    });
  }
  uint8_t At(Cell c) const { return Pixel(CellX(c.col), CellY(c.row)); }
  // A disc or ring of the board routines: the outline of a token on a cell.
  int OutlineAt(Cell c, uint8_t colour) const {
    return CountColour(CellX(c.col) - 6, CellY(c.row) - 4, CellX(c.col) + 6, CellY(c.row) + 4,
                       colour);
  }
  std::vector<uint8_t> Area(int l, int t, int r, int b) const {
    std::vector<uint8_t> v;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) v.push_back(Pixel(x, y));
    return v;
  }
  // The score area as the screen shows it is the rendering of `points`.
  void ExpectScoreShown(int16_t points) {
    const auto shown = Area(455, 125, 638, 155);
    const int16_t kept = game::score;
    game::score = static_cast<int16_t>(points - 1);
    game::ShowScore();
    const auto other = Area(455, 125, 638, 155);
    game::score = points;
    game::ShowScore();
    EXPECT_EQ(shown, Area(455, 125, 638, 155));
    EXPECT_NE(shown, other);
    game::score = kept;
  }

  int Run(machine::Adapter adapter, int16_t kind) {
    Boot(adapter);
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", drive / "QUINTA.PFT");
    screenKind = kind;
    m_->SetHost(&host);
    return rt::RunProgram(&Body);
  }
};

// Worked out with the board routines: twelve lines, each but the eleventh
// with one candidate. The tenth captures the pink pawn (1, 4), whose spare
// token goes on (3, 8); that makes (6, 11) the end of two lines at once.
const Cell kFirstLines[] = {{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}};
const Cell kMoreLines[] = {{5, 6}, {6, 4}, {6, 6}, {3, 6}, {2, 5}};
constexpr Cell kSpare{3, 8}, kDouble{6, 11}, kLast{2, 9};

struct Screen {
  machine::Adapter adapter;
  int16_t kind;
  const char* suffix;
};

class WholeGame : public ScenarioTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void Shot(const std::string& name) { ScenarioTest::Shot(name + "-" + GetParam().suffix); }
};

TEST_P(WholeGame, FromTheStartingPositionToTheHighScoreFile) {
  Shot("game-screen");
  host.Key(0x3B, 0);                         // F1: a hint, gone at the next click
  Click({7, 4});                             // occupied
  Click({0, 0});                             // free, but makes no line
  host.Click(200, 100, 2);                   // right button
  host.Click(18, 100);                       // on the grid's outer line
  host.Key(0x30, 2).Key(0x30, 2).Wait(300);  // Ctrl+B off and on again: one beep
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::score, 0);
    EXPECT_EQ(game::occupied[0][0], 0);
    EXPECT_TRUE(settings::soundOn);
    EXPECT_EQ(m_->SpeakerLog().size(), 2u);  // the beep, on and off
  });
  for (Cell c : kFirstLines) Click(c);
  host.Esc().Type("s");  // help off
  Park();
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::score, 5);
    EXPECT_FALSE(game::helpWanted);
    EXPECT_FALSE(game::helpShown);
    EXPECT_EQ(OutlineAt({7, 3}, 14), 0);  // no ring on a playable cell
  });
  for (Cell c : kMoreLines) Click(c);
  host.Wait(1000);  // the capture's three beeps
  host.Do([](machine::Machine&) {
    EXPECT_EQ(game::spareTokens, 1);
    EXPECT_EQ(game::pinkPawn[1][4], 0);
  });
  host.Click(544, 280);  // the tray
  Click(kSpare);
  Park();
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::spareTokens, 0);
    EXPECT_EQ(At(kSpare), 3);       // cyan spare token
    EXPECT_EQ(Pixel(493, 244), 1);  // its tray disc is wiped
    EXPECT_EQ(mouse::CursorOutlineColour, 15);
  });

  Click(kDouble);
  Park();
  host.Do([this](machine::Machine&) {
    ASSERT_EQ(game::candidateCount, 2);
    for (Cell end : {Cell{3, 8}, Cell{7, 12}, Cell{4, 9}, Cell{8, 13}}) EXPECT_EQ(At(end), 1);
    EXPECT_EQ(At(kDouble), 14);
  });
  Shot("game-blue-ends");
  host.Esc();            // no pause while choosing
  host.Click(544, 280);  // nor a tray click
  Click(kDouble);        // a middle point chooses nothing
  Click({8, 13});        // the end of the second line only
  Park();
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::score, 11);
    EXPECT_EQ(game::linkUsed[4][9][1], 1);  // (4, 9)-(8, 13) committed
    EXPECT_EQ(game::linkUsed[3][8][1], 0);  // (3, 8)-(7, 12) not
    for (Cell end : {Cell{3, 8}, Cell{7, 12}, Cell{4, 9}, Cell{8, 13}}) EXPECT_EQ(At(end), 14);
  });
  Click(kLast);
  host.Wait(1000);
  host.Esc().Type("a");  // help on again
  Park();
  Shot("game-help-rings");
  host.Do([this](machine::Machine&) {
    EXPECT_EQ(game::score, 12);
    EXPECT_EQ(game::spareTokens, 1);
    EXPECT_TRUE(game::helpShown);
    ExpectScoreShown(12);
    // Cell centres: new tokens and captured pawns yellow, the spare token
    // yellow once a line's end redrew it, pink pawns still light magenta.
    for (Cell c : {Cell{3, 7}, Cell{2, 5}, Cell{2, 9}, Cell{1, 4}, Cell{1, 10}, kSpare})
      EXPECT_EQ(At(c), 14) << c.col << "," << c.row;
    EXPECT_EQ(At({16, 16}), 13);
    EXPECT_EQ(At({4, 4}), 13);
    // A ring is yellow round the background; an unplayable free cell has none.
    EXPECT_EQ(At({7, 3}), 1);
    EXPECT_GT(OutlineAt({7, 3}, 14), 0);
    EXPECT_EQ(OutlineAt({0, 17}, 14), 0);
    // The horizontal line (6, 4)-(10, 4): blue grid pieces with light cyan
    // crossings, a yellow line through them.
    EXPECT_EQ(Pixel(18 + 24 * 8, 13 + 18 * 4 + 3), 1);
    EXPECT_EQ(Pixel(18 + 24 * 8, 13 + 18 * 4), 11);
    EXPECT_EQ(Pixel(18 + 24 * 8, CellY(4)), 14);
    EXPECT_EQ(Pixel(18 + 24 * 8, 13 + 18 * 3 + 3), 11);  // the grid above it
    EXPECT_EQ(Pixel(493, 244), 13);                      // one disc in the tray
  });
  host.Esc();
  Shot("game-pause");
  host.Do([this](machine::Machine&) {
    // The band is where the shrinking frame stopped: at 146 on 350 lines.
    int16_t top = 10;
    while (top <= graph::getmaxy() / 2 - 30) top += 2;
    EXPECT_EQ(Pixel(top, top), 13);  // its border
    EXPECT_EQ(Pixel(top + 4, top + 4), 1);
  });
  host.Type("F");
  host.Do([](machine::Machine&) { EXPECT_EQ(game::highScores[1].playerName(), "_"); });
  Shot("game-high-scores");
  host.Type("ALICE").Key(0x0E, 8).Type("E").Enter();
  Shot("game-question");
  host.Type("n");

  const int status = Run(GetParam().adapter, GetParam().kind);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(host.Done());
  EXPECT_FALSE(m_->KeyWaiting());

  std::vector<uint8_t> want(360, 0);
  want[0] = 5;
  for (int i = 0; i < 5; ++i) want[1 + i] = static_cast<uint8_t>("ALICE"[i]);
  want[16] = 12;
  EXPECT_EQ(ReadHostFile(drive / "QUINTA.HSC"), want);
}

// F1 marks the engine's move: a disc on a cell where a click makes a line,
// frames round the chosen line's ends when it has several. The clicks are
// read off the screen, so they follow whatever the search found.
TEST_F(ScenarioTest, F1MarksAPlayableCellAndAClickThereCommitsItsLine) {
  // The free cell under the disc of the hint, if one.
  auto markedCell = [this]() -> std::optional<Cell> {
    for (int16_t c = 0; c < game::kBoardSize; ++c)
      for (int16_t r = 0; r < game::kBoardSize; ++r)
        if (game::occupied[c][r] == 0 && At({c, r}) == game::kHintColour) return Cell{c, r};
    return std::nullopt;
  };
  Park();
  host.Key(0x3B, 0);  // F1
  Park();
  Shot("game-hint-ega");
  host.Do([this, markedCell](machine::Machine&) {
    ASSERT_TRUE(game::hintShown);
    const auto cell = markedCell();
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(game::helpMark[cell->col][cell->row], 1);  // ringed: a click there makes a line
    ASSERT_TRUE(game::FindLinesThrough(cell->col, cell->row));
    game::occupied[cell->col][cell->row] = 0;
    const int16_t lines = game::candidateCount;
    // The chosen line's ends are framed when there is a choice, and only then.
    std::vector<Cell> framed;
    for (int16_t n = 1; n <= lines; ++n) {
      for (Cell end :
           {Cell{game::startCol[n], game::startRow[n]}, Cell{game::endCol[n], game::endRow[n]}})
        if (Pixel(CellX(end.col), CellY(end.row) - 7) == game::kHintColour) framed.push_back(end);
    }
    EXPECT_EQ(framed.size(), lines > 1 ? 2u : 0u);
    // The next clicks go where the marks say.
    Click(*cell);
    for (Cell end : framed)
      if (end.col != cell->col || end.row != cell->row) {
        Click(end);
        break;
      }
    Park();
    host.Do([this, cell](machine::Machine&) {
      EXPECT_FALSE(game::hintShown);
      EXPECT_EQ(game::score, 1);
      EXPECT_EQ(game::occupied[cell->col][cell->row], 1);
      EXPECT_EQ(CountColour(0, 0, 639, 349, game::kHintColour), 0);
    });
    // Without the rings the hint comes all the same.
    host.Esc().Type("s");
    host.Key(0x3B, 0);
    Park();
    host.Do([markedCell](machine::Machine&) {
      EXPECT_FALSE(game::helpShown);
      const auto next = markedCell();
      ASSERT_TRUE(next.has_value());
      EXPECT_TRUE(game::CellIsPlayable(next->col, next->row));
    });
    host.Esc().Type("F");
    host.Type("HINT").Enter();
    host.Type("n");
  });
  EXPECT_EQ(Run(machine::Adapter::Ega, 3), 0);
  EXPECT_TRUE(host.Done());
  EXPECT_EQ(game::score, 1);
}

// The game opens the 640 x 350 screen on both adapters; the 640 x 480 kind
// checks what follows getmaxy (pause band, question, cursor limits).
INSTANTIATE_TEST_SUITE_P(Screens, WholeGame,
                         ::testing::Values(Screen{machine::Adapter::Ega, 3, "ega"},
                                           Screen{machine::Adapter::Vga, 3, "vga"},
                                           Screen{machine::Adapter::Vga, 9, "vga480"}),
                         [](const auto& test) { return std::string(test.param.suffix); });

}  // namespace
}  // namespace quinta::testing
