// The English game: its screens against their own references, its answer
// keys, and a table of high scores that knows no language.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "whole_run.h"

namespace quinta::testing {
namespace {

using English = WholeRun;

struct Adapter {
  const char* name;
  const char* args;
};
void PrintTo(const Adapter& a, std::ostream* os) {
  *os << a.name;
}

class EnglishPresentation : public WholeRun, public ::testing::WithParamInterface<Adapter> {};

// The EGA run takes its language from QUINTA.1FO, the VGA run from /EN.
TEST_P(EnglishPresentation, FromTheStartPictureToTheFarewell) {
  const std::string a = GetParam().name;
  std::string args = GetParam().args;
  if (a == "ega") {
    Spit(drive / "QUINTA.1FO", "EN\r\n");
  } else {
    args += " -- /EN";
  }
  const int status = Quinta(
      "shot start1\nwait 700\nshot start2\nkey enter\n"
      "key enter\nwait 300\nshot about\nkey enter\n"
      "shot rules1\nkey enter\n"
      "shot rules2\nkey ctrl+x\n"
      "shot closing\nkey enter\n",
      args);
  ASSERT_EQ(status, 0);
  // Reading QUINTA.1FO takes time, which moves the colour cycle.
  if (a == "vga") {
    Pin("start1", "en-start-first");
    Pin("start2", "en-start-later");
  }
  Pin("about", "en-about");
  Pin("rules1", "en-rules1-" + a);
  Pin("rules2", "en-rules2-" + a);
  Pin("closing", "en-closing-" + a);
  PinText("final", "farewell-" + a);  // the same words in both
}

INSTANTIATE_TEST_SUITE_P(Adapters, EnglishPresentation,
                         ::testing::Values(Adapter{"vga", ""}, Adapter{"ega", "--adapter ega"}),
                         [](const auto& test) { return std::string(test.param.name); });

// /GR changes the rules page only: after /EN it is still the Greek line, and
// a later /FR makes the whole game French again.
TEST_F(English, GreekRulesAndTheLastLanguageSwitchWins) {
  ASSERT_EQ(Quinta("key enter\nkey enter\nkey enter\nshot rules\nkey esc\nshot game\n"
                   "key esc\nshot band\nkey r\nbreak\nwait 1200\nkey enter\n",
                   "-- /EN /GR"),
            0);
  Pin("rules", "rules-greek-vga");
  Pin("band", "en-game-band-opening");
  ASSERT_EQ(Quinta("key enter\nkey enter\nkey enter\nshot rules\nbreak\nwait 1200\nkey enter\n",
                   "-- /EN /FR"),
            0);
  Pin("rules", "rules1-vga");
}

struct Box {
  const char* name;
  const char* args;
  const char* script;
};
void PrintTo(const Box& b, std::ostream* os) {
  *os << b.name;
}
class EnglishBox : public WholeRun, public ::testing::WithParamInterface<Box> {};

TEST_P(EnglishBox, OnTheTextScreen) {
  const Box& b = GetParam();
  Quinta(std::string(b.script) + "text box\nshot box\nkey enter\nkey enter\n",
         std::string(b.args) + " -- /EN");
  PinText("box", std::string("en-box-") + b.name);
}

INSTANTIATE_TEST_SUITE_P(Refusals, EnglishBox,
                         ::testing::Values(Box{"cga", "--adapter cga", "key enter\n"},
                                           Box{"no-mouse", "--no-mouse", kToGame},
                                           Box{"unknown-driver", "--adapter hercules", ""}),
                         [](const auto& test) {
                           std::string n = test.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// The keys of one language's pause prompt and question.
struct Keys {
  const char* without;  // hint off
  const char* with;     // hint on
  const char* end;
  const char* resume;
  const char* no;
};
constexpr Keys kFrench{"s", "a", "f", "r", "n"};
constexpr Keys kEnglish{"n", "w", "e", "r", "n"};

// Lines, the hint, every answer of the pause prompt, a name and "no more".
// Before each answer the other language's keys are typed, and answer nothing.
std::string WholeGame(const Keys& k, const Keys& other) {
  auto key = [](const char* c) { return std::string("key ") + c + "\n"; };
  return std::string(kToGame) + ClickCells({{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}}) + kPark +
         "key f1\n" + kPark + "shot hint\n" + "key esc\n" + key(other.with) + key(other.end) +
         "shot band-sans\n" + key(k.without) + kPark + "key esc\n" + "shot band-avec\n" +
         key(k.resume) + ClickCells({{5, 6}, {6, 4}, {6, 6}, {3, 6}, {2, 5}}) + "wait 1000\n" +
         "key esc\n" + key(k.with) + kPark + "key esc\n" + key(k.end) + "type ALICE\nkey enter\n" +
         key(other.with) + "shot question\n" + key(k.no) + "key enter\n";
}

// The same moves in French and in English leave the same table, byte for byte.
TEST_F(English, AWholeGameByItsOwnKeysSavesTheFrenchTable) {
  ASSERT_EQ(Quinta(WholeGame(kEnglish, kFrench), "-- /EN"), 0);
  Pin("hint", "en-game-hint");
  Pin("band-sans", "en-game-band-sans");
  Pin("band-avec", "en-game-band-avec");
  Pin("question", "en-scores-question");
  const std::string english = Slurp(drive / "QUINTA.HSC");
  ASSERT_FALSE(english.empty());

  fs::remove(drive / "QUINTA.HSC");
  ASSERT_EQ(Quinta(WholeGame(kFrench, kEnglish)), 0);
  EXPECT_EQ(Slurp(drive / "QUINTA.HSC"), english);
}

// An undone move marks the game as practice, in English words; the host
// asks for the language.
TEST_F(English, PracticeMark) {
  ASSERT_EQ(Quinta(std::string(kToGame) + ClickCell(3, 7) + "key ctrl+z\nkey y\n" + kPark +
                       "shot practice\nbreak\nwait 1200\nkey enter\n",
                   "--lang en"),
            0);
  Pin("practice", "en-game-practice");
}

}  // namespace
}  // namespace quinta::testing
