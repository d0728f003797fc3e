// Whole headless runs from the start picture to the farewell, every screen a
// player meets compared pixel for pixel with its reference; the text screens
// also as dumps of their characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace quinta::testing {
namespace {

using Screens = WholeRun;

struct Adapter {
  const char* name;  // the suffix of the screens
  const char* args;
};
void PrintTo(const Adapter& a, std::ostream* os) {
  *os << a.name;
}

class Presentation : public Screens, public ::testing::WithParamInterface<Adapter> {};

TEST_P(Presentation, FromTheStartPictureToTheFarewell) {
  const std::string a = GetParam().name;
  const int status = Quinta(
      "shot start1\nwait 700\nshot start2\nkey enter\n"
      "shot title\nkey enter\n"
      "wait 300\nshot about\nkey enter\n"
      "shot rules1\nkey enter\n"
      "shot rules2\nkey ctrl+x\n"
      "shot closing\nkey enter\n",
      GetParam().args);
  ASSERT_EQ(status, 0);
  Pin("start1", "start-first");
  Pin("start2", "start-later", "screen-start-cga");
  Pin("title", "title-" + a, "screen-title-" + a);
  Pin("about", "about", a == "vga" ? "screen-about" : "");
  Pin("rules1", "rules1-" + a, "screen-rules1-" + a);
  Pin("rules2", "rules2-" + a, "screen-rules2-" + a);
  Pin("closing", "closing-" + a, "screen-closing-" + a);
  // The cursor blinks with machine time, so each run has its own.
  PinText("final", "farewell-" + a, a == "vga" ? "screen-farewell" : "");
}

INSTANTIATE_TEST_SUITE_P(Adapters, Presentation,
                         ::testing::Values(Adapter{"vga", ""}, Adapter{"ega", "--adapter ega"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(Presentation, GreekRulesPage) {
  const std::string a = GetParam().name;
  ASSERT_EQ(Quinta("key enter\nkey enter\nkey enter\nshot rules\nkey esc\nshot game\nbreak\n"
                   "wait 1200\nkey enter\n",
                   std::string(GetParam().args) + " -- /GR"),
            0);
  Pin("rules", "rules-greek-" + a, a == "vga" ? "screen-rules-greek-vga" : "");
  Pin("game", "game-opening");  // one page only
}

// Esc on the first French page goes straight to the game.
TEST_F(Screens, EscOnTheFirstRulesPageSkipsTheSecond) {
  ASSERT_EQ(Quinta("key enter\nkey enter\nkey enter\nkey esc\nshot next\nbreak\nwait 1200\n"
                   "key enter\n"),
            0);
  Pin("next", "game-opening");
}

struct Box {
  const char* name;
  const char* args;
  const char* script;  // up to the box
  const char* docs;
  const char* folder;   // a driver folder in the drive, or none
  const char* setting;  // GRPILOTE.1FO, or none
};

void PrintTo(const Box& b, std::ostream* os) {
  *os << b.name;
}

class MessageBox : public Screens, public ::testing::WithParamInterface<Box> {};

TEST_P(MessageBox, OnTheTextScreen) {
  const Box& b = GetParam();
  if (b.folder != nullptr) fs::create_directories(drive / b.folder);
  if (b.setting != nullptr) Spit(drive / "GRPILOTE.1FO", b.setting);
  Quinta(std::string(b.script) + "text box\nshot box\nkey enter\nkey enter\n", b.args);
  PinText("box", std::string("box-") + b.name, b.docs);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MessageBox,
    ::testing::Values(Box{"cga", "--adapter cga", "key enter\n", "screen-cga-refused", nullptr,
                          nullptr},
                      Box{"no-mouse", "--no-mouse", kToGame, "screen-no-mouse", nullptr, nullptr},
                      Box{"unknown-driver", "--adapter hercules", "", "", nullptr, nullptr},
                      Box{"graphics-error", "--adapter hercules", "", "", "DEVKIT", "EGA\r\n"}),
    [](const auto& test) {
      std::string n = test.param.name;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

// A table of twelve: the new entry lands among them in the first column, and
// the second column is filled too.
std::string TwelveScores() {
  const char* names[] = {"Zoe", "Yann", "Xavier", "Wanda", "Victor", "Ursula",
                         "Tom", "Sam",  "Rita",   "Paul",  "Olga",   "Nils"};
  const int points[] = {40, 35, 30, 25, 20, 18, 15, 12, 10, 8, 5, 3};
  std::string table(360, '\0');
  for (int i = 0; i < 12; ++i) {
    const std::string n = names[i];
    table[18 * i] = static_cast<char>(n.size());
    table.replace(18 * i + 1, n.size(), n);
    table[18 * i + 16] = static_cast<char>(points[i]);
  }
  return table;
}

class Game : public Screens, public ::testing::WithParamInterface<Adapter> {};

// Twelve lines worked out on the board: the tenth captures the pink pawn
// (1, 4), whose spare token on (3, 8) makes (6, 11) the end of two lines.
TEST_P(Game, EveryScreenOfAGame) {
  const std::string a = GetParam().name;
  Spit(drive / "QUINTA.HSC", TwelveScores());
  const int status =
      Quinta(std::string(kToGame) + "shot opening\n" +
                 ClickCells({{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}}) +
                 "key esc\nshot band-sans\nkey s\n" + kPark + "shot rings-off\n" +
                 "key esc\nshot band-avec\nkey r\n" +
                 ClickCells({{5, 6}, {6, 4}, {6, 6}, {3, 6}, {2, 5}}) + "wait 1000\n" + kPark +
                 "shot capture\n" + kTray + ClickCells({{3, 8}, {6, 11}}) + kPark +
                 "shot blue-ends\n" + ClickCells({{8, 13}, {2, 9}}) + "wait 1000\n" +
                 "key esc\nkey a\n" + kPark + "shot rings-on\n" +
                 "key esc\nkey f\nshot scores-new\n"
                 "type ALICE\nshot scores-entry\nkey backspace\ntype E\nkey enter\n"
                 "shot question\nkey n\nkey enter\n",
             GetParam().args);
  ASSERT_EQ(status, 0);
  Pin("opening", "game-opening", "game-screen-" + a);
  Pin("band-sans", "game-band-sans", "game-pause-" + a);
  Pin("rings-off", "game-rings-off");
  Pin("band-avec", "game-band-avec");
  Pin("capture", "game-capture");
  Pin("blue-ends", "game-blue-ends", "game-blue-ends-" + a);
  Pin("rings-on", "game-rings-on", "game-help-rings-" + a);
  Pin("scores-new", "scores-new");
  Pin("scores-entry", "scores-entry", "game-high-scores-" + a);
  Pin("question", "scores-question", "game-question-" + a);
}

// A random game of twenty lines found with the board routines; the last one
// uses the eighth link of (10, 8).
TEST_P(Game, SaturatedPointTurnsGreen) {
  ASSERT_EQ(Quinta(std::string(kToGame) +
                       ClickCells({{14, 7}, {7, 3},  {8, 10},  {11, 6}, {13, 11}, {10, 9}, {10, 8},
                                   {10, 5}, {12, 9}, {14, 10}, {9, 9},  {8, 7},   {11, 9}, {9, 8},
                                   {12, 8}, {11, 4}, {11, 8},  {13, 8}, {4, 11},  {9, 7}}) +
                       kPark + "shot green\nbreak\nwait 1200\nkey enter\n",
                   GetParam().args),
            0);
  Pin("green", "game-saturated");
}

// F1 at the opening: the engine's move marked on the board.
TEST_P(Game, HintAtTheOpening) {
  const std::string a = GetParam().name;
  ASSERT_EQ(Quinta(std::string(kToGame) + kPark + "key f1\n" + kPark +
                       "shot hint\nbreak\nwait 1200\nkey enter\n",
                   GetParam().args),
            0);
  Pin("hint", "game-hint", "game-hint-" + a);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Game,
                         ::testing::Values(Adapter{"vga", ""}, Adapter{"ega", "--adapter ega"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl-Break at once and /? end through the closing picture to a plain
// text screen.
TEST_F(Screens, ImmediateQuitLeavesAPlainScreen) {
  ASSERT_EQ(Quinta("shot closing\nkey enter\n", "-- /?"), 0);
  PinText("final", "quit-at-once");
}

}  // namespace
}  // namespace quinta::testing
