// The whole program run by the headless host from its start, for every way
// into it and out of it: status, text screen, standard output, sound log and
// pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/headless_run.h"
#include "util/png.h"

namespace fs = std::filesystem;

namespace {

using quinta::util::RgbPicture;
using Rgb = std::array<uint8_t, 3>;

// The colour the rules text is counted by in RulesLanguage, in the same order as At returns it:
// red, green, blue.
constexpr Rgb kCyan{0x00, 0xAA, 0xAA};
// Start picture, title, about, rules page 1 and page 2: to the game.
constexpr const char* kToGame = "key enter\nkey enter\nkey enter\nkey enter\nkey enter\n";
// 27 blanks and 25 letters end at column 52 and leave 28 of 80 columns, so the line stands
// centred. The blanks are part of what is compared, on the screen and on standard output.
const std::string kFarewellRow = std::string(27, ' ') + "Thanks for playing QUINTA";

using quinta::testing::RunShell;
using quinta::testing::Slurp;

// What one run left behind, copied into strings, so a Result stays good when the same test runs
// the program again. The status of -1 stands until a run has set it.
struct Result {
  int status = -1;
  std::string out, err, sound;
  std::vector<std::string> rows;  // the text screen at the end

  // Looks for the text at the start of the fourteenth row and lets anything follow it, so trailing
  // blanks do no harm. The size check comes first because a short or empty screen has no row 13.
  bool Farewell() const { return rows.size() > 13 && rows[13].rfind(kFarewellRow, 0) == 0; }
  // Blanks and empty rows both count as blank, and so does a screen of no rows at all.
  bool ScreenBlank() const {
    for (const auto& r : rows)
      if (r.find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }
};

// Pixels lie row by row, three bytes each: in a picture 320 wide, x 2 and y 1 give (1 * 320 + 2) *
// 3 = 966. Nothing is checked here, so callers must keep x and y inside the picture.
Rgb At(const RgbPicture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Counts the different colours really present, not the size of a palette; a picture of one flat
// colour gives 1.
size_t ColourCount(const RgbPicture& p) {
  std::set<Rgb> seen;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) seen.insert(At(p, x, y));
  return seen.size();
}

// Both corners belong to the rectangle, so 5 to 96 across is 92 pixels, not 91. It must lie inside
// the picture, as At does not check.
int CountIn(const RgbPicture& p, Rgb c, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += At(p, x, y) == c;
  return n;
}

// The full-screen picture in the four-colour mode, or in 256 colours.
bool FourColourPicture(const RgbPicture& p) {
  // The lower bound of 3 keeps an empty or two-coloured screen from passing for a picture.
  return p.width == 320 && p.height == 200 && ColourCount(p) >= 3 && ColourCount(p) <= 4;
}
// More than 4 colours, so no picture passes both this test and the four-colour one. That lets the
// tests tell the two ways of closing apart.
bool FullColourPicture(const RgbPicture& p) {
  return p.width == 320 && p.height == 200 && ColourCount(p) > 4;
}

// Shared by the tests here, plain and parameterised. GoogleTest builds a new one for each test,
// but a test that calls Quinta twice uses the same folders for both runs.
class Run : public quinta::testing::HeadlessRun {
 protected:
  Run() : HeadlessRun("quinta_presentation_") {}

  // Plays the script to its end, then gathers the output files. The script must answer each screen
  // that waits for a key, so the number of Enters in it tells which screens a test expects.
  Result Quinta(const std::string& script, const std::string& args = {}) {
    Result r;
    // The sound log option goes before args because some cases put a bare -- in args, and whatever
    // came after that would stand among the game's switches.
    r.status = RunQuinta(script, "--sound-log sound.txt " + args);
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    r.sound = Slurp(dir / "sound.txt");
    std::istringstream screen(Slurp(dir / "screen.txt"));
    // getline drops the line ends, so the rows can be compared as plain text; an empty file gives
    // no rows.
    for (std::string line; std::getline(screen, line);) r.rows.push_back(line);
    return r;
  }
  RgbPicture Shot(const std::string& name) { return ShotPicture(name); }
  // Reads the saved text when called, unlike the fields of Result. Check it before running again
  // with the same shot name.
  std::string Text(const std::string& name) { return Slurp(dir / "shots" / (name + ".txt")); }
};

// The longest way through: all the opening screens, a game with two moves, the pause prompt, a
// name for the scores, no second game, and the closing picture.
TEST_F(Run, WholeRunOnVga) {
  const Result r = Quinta(
      "shot start\nkey enter\n"
      "shot title\nkey enter\n"
      "wait 300\nshot about\nkey enter\n"
      "shot rules1\nkey enter\n"
      "shot rules2\nkey enter\n"
      "shot game\nclick 102 148\nclick 102 202\nwait 300\n"
      "key esc\nkey f\n"
      "type Ana\nkey enter\n"
      "shot again\nkey n\n"
      "shot closing\nkey enter\n");
  // Fatal, as in most tests here: after a failed run the shots may not exist, and the error text
  // says more than a missing picture would.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FourColourPicture(Shot("start")));
  for (const char* s : {"title", "rules1", "rules2"}) {
    const RgbPicture p = Shot(s);
    EXPECT_EQ(p.width, 640) << s;
    EXPECT_EQ(p.height, 480) << s;
  }
  // The about screen, the game and the question after it use the 350-line mode even on a VGA,
  // while the title and the rules use 480 lines.
  for (const char* s : {"about", "game", "again"}) EXPECT_EQ(Shot(s).height, 350) << s;
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_TRUE(r.Farewell()) << r.rows.size();
  // The farewell is wanted twice: on the text screen at the end and in what the program wrote to
  // standard output.
  EXPECT_NE(r.out.find(kFarewellRow), std::string::npos) << r.out;
  const std::string scores = Slurp(drive / "QUINTA.HSC");
  EXPECT_EQ(scores.size(), 360u);
  // The name is stored behind a length byte, here 3. The literal is split because A is a hex
  // digit: written in one piece, \x03A would be read as a single character.
  EXPECT_EQ(scores.substr(0, 4), std::string("\x03"
                                             "Ana"));
  EXPECT_EQ(static_cast<uint8_t>(scores[16]), 2);  // two lines made
  // No script asks for this shot; it shows the screen as the run left it. A width of 720 means the
  // text screen is back, not a graphics mode.
  const RgbPicture text = Shot("final");
  EXPECT_EQ(text.width, 720);
}

// After Ctrl-Break the tone and the silence behind it take about a second, so the script waits
// 1200 before it takes the closing picture. An earlier shot would still show the pause prompt's
// screen.
TEST_F(Run, EgaRunEndedByCtrlBreakInThePausePrompt) {
  const Result r = Quinta(
      "key enter\nshot title\nkey enter\nkey enter\n"
      "shot rules1\nkey enter\nshot rules2\nkey enter\n"
      "key esc\nwait 300\nshot pause\nbreak\nwait 1200\n"
      "shot closing\nkey enter\n",
      "--adapter ega");
  ASSERT_EQ(r.status, 0) << r.err;
  // The title and the rules have 350 lines here, against 480 on a VGA.
  for (const char* s : {"title", "rules1", "rules2", "pause"}) {
    const RgbPicture p = Shot(s);
    EXPECT_EQ(p.width, 640) << s;
    EXPECT_EQ(p.height, 350) << s;
  }
  EXPECT_TRUE(FourColourPicture(Shot("closing")));  // the closing picture cycles on EGA
  EXPECT_NE(r.sound.find(" on 500"), std::string::npos) << r.sound;
  EXPECT_TRUE(r.Farewell());
}

// No adapter is named, so the host's VGA is in use and only the switch can bring the title down
// from 480 lines to 350. Ctrl+X on the rules is a quit key and leads to the closing picture.
TEST_F(Run, EgaSwitchOnAVgaDrawsInTheEgaMode) {
  const Result r = Quinta(
      "key enter\nshot title\nkey enter\nkey enter\nshot rules\nkey ctrl+x\n"
      "shot closing\nkey enter\n",
      "/ega");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Shot("title").height, 350);
  EXPECT_EQ(Shot("rules").height, 350);
  EXPECT_TRUE(FourColourPicture(Shot("closing")));  // closed the EGA way too
  EXPECT_TRUE(r.Farewell());
}

struct Help {
  const char* name;
  const char* args;
  bool fourColours;  // the closing picture's way
};

class HelpSwitch : public Run, public ::testing::WithParamInterface<Help> {};

// The script has a single Enter and takes its shot first. If the start picture came up, the shot
// would catch that one instead, and the Vga case would fail on its four colours.
TEST_P(HelpSwitch, EndsBeforeTheStartPictureWithTheClosingOne) {
  const Result r = Quinta("shot closing\nkey enter\n", GetParam().args);
  ASSERT_EQ(r.status, 0) << r.err;
  const RgbPicture p = Shot("closing");
  EXPECT_TRUE(GetParam().fourColours ? FourColourPicture(p) : FullColourPicture(p));
  EXPECT_TRUE(r.ScreenBlank());
  // Standard output may hold blanks and line ends, but no farewell line or other text.
  EXPECT_EQ(r.out.find_first_not_of(" \r\n"), std::string::npos) << r.out;
}

// Switches are read from left to right and /? ends the reading. In /EGA /? /VGA the first one
// counts and the last does not, so the closing picture has four colours.
INSTANTIATE_TEST_SUITE_P(Args, HelpSwitch,
                         ::testing::Values(Help{"Vga", "-- /?", false},
                                           Help{"EgaNotLookingAtLaterSwitches",
                                                "--adapter ega -- /? /VGA", true},
                                           Help{"EarlierSwitchesCount", "-- /EGA /? /VGA", true}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Language {
  const char* name;
  const char* args;
  // The exact bytes of the file; nullptr leaves the file out, which is not the same case as an
  // empty one.
  const char* file;  // QUINTA.1FO, or none
  bool greek;
};

class RulesLanguage : public Run, public ::testing::WithParamInterface<Language> {};

// The same keys tell the languages apart: the Enter after the first rules page leads to the game
// in Greek and to page 2 otherwise. Break then ends the run from either place.
TEST_P(RulesLanguage, GreekIsOnePageOfOneLine) {
  const Language& l = GetParam();
  // Binary mode keeps the line ends as each case spells them. The unnamed stream is closed at the
  // end of the statement, so the file is complete before the program starts.
  if (l.file != nullptr) std::ofstream(drive / "QUINTA.1FO", std::ios::binary) << l.file;
  const Result r = Quinta(
      "key enter\nkey enter\nkey enter\nshot rules\nkey enter\nshot next\nbreak\nwait 1200\nkey "
      "enter\n",
      l.args);
  ASSERT_EQ(r.status, 0) << r.err;
  const RgbPicture rules = Shot("rules");
  // Fatal because the rows counted below reach y 379, which is past the end of a 350-line picture.
  ASSERT_EQ(rules.height, 480);
  // Glyph rows 0 to 8 lie above y 348; row 9 runs from 348 to 379.
  const int above = CountIn(rules, kCyan, 20, 50, 620, 347);
  // On a VGA glyph row r starts at 2 * (16 * r + 10) + 40, as the title test in screens_test.cpp
  // has it. Row 9 gives 348 and row 10 gives 380, so 379 is the last line of row 9.
  const int row9 = CountIn(rules, kCyan, 20, 348, 620, 379);
  const RgbPicture next = Shot("next");
  if (l.greek) {
    EXPECT_EQ(above, 0);
    EXPECT_GT(row9, 0);
    EXPECT_EQ(next.height, 350);  // the game
  } else {
    EXPECT_GT(above, 0);
    EXPECT_EQ(next.height, 480);  // page 2
  }
}

// Switches may be in either case, and the last one wins, also over the file. In the file the case
// counts, so gr is not Greek, while trailing blanks and either kind of line end are ignored.
INSTANTIATE_TEST_SUITE_P(Choices, RulesLanguage,
                         ::testing::Values(Language{"SwitchGr", "/GR", nullptr, true},
                                           Language{"LowerCaseSwitch", "/gr", nullptr, true},
                                           Language{"LastSwitchWinsFr", "/GR /FR", nullptr, false},
                                           Language{"LastSwitchWinsGr", "/FR /GR", nullptr, true},
                                           Language{"FileWithTrailingBlanks", "", "GR  \r\n", true},
                                           Language{"FileInLowerCase", "", "gr\r\n", false},
                                           Language{"FileWithLineFeed", "", "GR\n", true},
                                           Language{"SwitchOverFile", "/FR", "GR\r\n", false}),
                         [](const auto& test) { return std::string(test.param.name); });

struct SoundCase {
  const char* name;
  const char* args;
  const char* file;  // XJ-S.1FO, or none
  bool soundOff;
};

class SoundSwitch : public Run, public ::testing::WithParamInterface<SoundCase> {};

// Ctrl+B in play turns the sound the other way and beeps when it is on.
TEST_P(SoundSwitch, SettingAndSwitchTurnTheSoundOff) {
  const SoundCase& c = GetParam();
  if (c.file != nullptr) std::ofstream(drive / "XJ-S.1FO", std::ios::binary) << c.file;
  // The starting state is read from what Ctrl+B does: if the sound was off, the key turns it on
  // and the 100 Hz beep is logged; if it was on, the key turns it off and no such beep appears.
  const Result r =
      Quinta(std::string(kToGame) + "key ctrl+b\nwait 500\nbreak\nwait 1200\nkey enter\n", c.args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.sound.find(" on 100") != std::string::npos, c.soundOff) << r.sound;
  EXPECT_NE(r.sound.find(" on 500"), std::string::npos);  // Ctrl-Break sounds either way
}

// A switch must match as a whole, so /SX does nothing, but its case is free. The word in the file
// must be spelled NoBuzz exactly, with either line end.
INSTANTIATE_TEST_SUITE_P(Choices, SoundSwitch,
                         ::testing::Values(SoundCase{"Default", "", nullptr, false},
                                           SoundCase{"SwitchS", "/S", nullptr, true},
                                           SoundCase{"LowerCaseSwitch", "/s", nullptr, true},
                                           SoundCase{"NotAWholeSwitch", "/SX", nullptr, false},
                                           SoundCase{"FileNoBuzz", "", "NoBuzz\r\n", true},
                                           SoundCase{"FileOtherCase", "", "nobuzz\r\n", false},
                                           SoundCase{"FileWithLineFeed", "", "NoBuzz\n", true}),
                         [](const auto& test) { return std::string(test.param.name); });

struct Refusal {
  const char* name;
  const char* args;
};

class CgaRefused : public Run, public ::testing::WithParamInterface<Refusal> {};

// The card is refused only after the start picture, so the first Enter leaves that picture and the
// second one leaves the message box.
TEST_P(CgaRefused, AfterTheStartPictureWithoutFarewell) {
  const Result r =
      Quinta("shot start\nkey enter\ntext box\nshot box\nkey enter\nshot closing\nkey enter\n",
             GetParam().args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FourColourPicture(Shot("start")));
  EXPECT_NE(Text("box").find("Graphic Card must be EGA or VGA"), std::string::npos) << Text("box");
  EXPECT_TRUE(FourColourPicture(Shot("closing")));
  // A blank screen also rules out the farewell, which would stand in row 13.
  EXPECT_TRUE(r.ScreenBlank());
}

INSTANTIATE_TEST_SUITE_P(Ways, CgaRefused,
                         ::testing::Values(Refusal{"Detected", "--adapter cga"},
                                           Refusal{"SwitchOnVga", "/CGA"},
                                           Refusal{"SwitchOnEga", "--adapter ega -- /cga"}),
                         [](const auto& test) { return std::string(test.param.name); });

// There is no start picture to leave, so the message box is the first thing to wait and one Enter
// ends the run.
TEST_F(Run, HerculesWithoutDriverSettingIsAnUnknownDriver) {
  const Result r = Quinta("text box\nkey enter\n", "--adapter hercules");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Text("box").find("Pilote ??? inconnu"), std::string::npos) << Text("box");
  EXPECT_TRUE(r.ScreenBlank());  // no picture: the card has no four-colour mode
}

TEST_F(Run, HerculesTakenForEgaCannotOpenTheGraphics) {
  std::ofstream(drive / "GRPILOTE.1FO", std::ios::binary) << "EGA\r\n";
  // With this folder in place the program gets past the directory change that stops it in
  // RunTimeStop's Hercules case, and fails later, when it opens the graphics.
  fs::create_directories(drive / "DEVKIT");
  const Result r = Quinta("text box\nkey enter\n", "--adapter hercules");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Text("box").find("Graphics hardware not detected"), std::string::npos) << Text("box");
  EXPECT_TRUE(r.ScreenBlank());
  EXPECT_EQ(r.err, "");
}

// A run-time stop runs the exit handlers as any end does, then is named in
// one line on standard error, with status 70.
struct Stop {
  const char* name;
  const char* args;
  // Written byte for byte like the other setting files; nullptr means no file.
  const char* grpilote;  // GRPILOTE.1FO, or none
  const char* script;
  const char* line;
};

class RunTimeStop : public Run, public ::testing::WithParamInterface<Stop> {};

// The whole of standard error is compared, so a second line or any stray output there fails the
// test too.
TEST_P(RunTimeStop, EndsThroughTheExitHandlersWithOneLineAnd70) {
  const Stop& c = GetParam();
  if (c.grpilote != nullptr) std::ofstream(drive / "GRPILOTE.1FO", std::ios::binary) << c.grpilote;
  const Result r = Quinta(c.script, c.args);
  EXPECT_EQ(r.status, 70);
  EXPECT_EQ(r.err, std::string("quinta: ") + c.line + "\n");
  EXPECT_TRUE(r.ScreenBlank());  // the exit handlers put the text screen back
  EXPECT_EQ(r.out.find("Runtime error"), std::string::npos);
}

// The first case needs an Enter to leave the start picture. The Hercules shows none and stops
// without a key, so its script is empty.
INSTANTIATE_TEST_SUITE_P(
    Ways, RunTimeStop,
    ::testing::Values(
        Stop{"NoDriverFolderForTheVgaModeOnAnEga", "--adapter ega -- /VGA", nullptr, "key enter\n",
             "run-time error 3 (path not found) changing to the directory C:\\DEVKIT"},
        Stop{"NoDriverFolderForAHerculesTakenForEga", "--adapter hercules", "EGA\n", "",
             "run-time error 3 (path not found) changing to the directory C:\\DEVKIT"}),
    [](const auto& test) { return std::string(test.param.name); });

// The port's version, and the game's own as its title shows it.
TEST_F(Run, VersionNamesThePortAndTheGame) {
  const Result r = Quinta("", "--version");
  EXPECT_EQ(r.status, 0);
  // Only the start of the line is fixed, up to the major number, so a new minor version of the
  // port does not break the test.
  EXPECT_EQ(r.out.rfind("quinta 1.", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" (the game's version 1.25)\n"), std::string::npos) << r.out;
}

// No adapter, or one the program does not know: the line on standard output
// before anything is shown, and a normal end.
TEST_F(Run, UnknownAdaptersEndBeforeAnythingIsShown) {
  // Both runs share one fixture, so the trace names the adapter when a check fails. The empty
  // script shows that nothing waits for a key.
  for (const char* adapter : {"none", "mcga"}) {
    SCOPED_TRACE(adapter);
    const Result r = Quinta("", std::string("--adapter ") + adapter);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Unknow Graphic Card : CGA, EGA or VGA expected"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Thanks for playing"), std::string::npos);
    EXPECT_FALSE(fs::exists(drive / "QUINTA.HSC"));
  }
}

// The missing mouse is reported only where the game would begin: five Enters pass the start
// picture, title, about screen and two rules pages, and the sixth closes the box.
TEST_F(Run, NoMouseAfterTheRules) {
  const Result r = Quinta(std::string("key enter\nkey enter\nkey enter\nkey enter\n") +
                              "key enter\ntext box\nshot box\nkey enter\nshot closing\nkey enter\n",
                          "--no-mouse");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Text("box").find("QUINTA a besoin de la souris pour fonctionner..."), std::string::npos)
      << Text("box");
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_TRUE(r.Farewell());

  // A quit key in the box ends with status 3, through the same handlers.
  const Result q =
      Quinta(std::string(kToGame) + "key alt+q\nshot closing\nkey enter\n", "--no-mouse");
  EXPECT_EQ(q.status, 3) << q.err;
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_TRUE(q.Farewell());
}

// The script ends where the closing picture is up, as the test adds its shot and the last Enter.
struct Quit {
  const char* name;
  const char* script;
};

class QuitKey : public Run, public ::testing::WithParamInterface<Quit> {};

// Every case ends with "shot closing" on the closing picture and Enter.
TEST_P(QuitKey, EndsThePresentationScreens) {
  const Result r = Quinta(std::string(GetParam().script) + "shot closing\nkey enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_TRUE(r.Farewell());
  // These cases take extra shots, and the checks find them by name. A case renamed in the list
  // below must be renamed here as well, or its extra checks no longer run.
  if (std::string(GetParam().name) == "StartPictureIgnoresIt") {
    EXPECT_TRUE(FourColourPicture(Shot("still")));
    // The title has 480 lines, so Enter led on from the start picture although Ctrl+X had done
    // nothing.
    EXPECT_EQ(Shot("next").height, 480);
  }
  if (std::string(GetParam().name) == "AboutTakesItAsAnyKey") {
    EXPECT_EQ(Shot("next").height, 480);  // the rules
  }
  if (std::string(GetParam().name) == "ClosingPictureIgnoresIt") {
    EXPECT_TRUE(FullColourPicture(Shot("still")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuitKey,
    ::testing::Values(
        Quit{"StartPictureIgnoresIt", "key ctrl+x\nshot still\nkey enter\nshot next\nkey ctrl+x\n"},
        Quit{"Title", "key enter\nkey ctrl+x\n"},
        Quit{"AboutTakesItAsAnyKey", "key enter\nkey enter\nkey alt+q\nshot next\nkey ctrl+q\n"},
        Quit{"RulesPageOne", "key enter\nkey enter\nkey enter\nkey alt+q\n"},
        Quit{"RulesPageTwo", "key enter\nkey enter\nkey enter\nkey enter\nkey ctrl+x\n"},
        Quit{"ClosingPictureIgnoresIt", "key enter\nkey ctrl+x\nkey ctrl+x\nshot still\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The farewell depends on how far the run got: a break on the start picture ends without it, one
// on the title or later ends with it.
struct Break {
  const char* name;
  const char* script;
  bool farewell;
};

class CtrlBreakEnd : public Run, public ::testing::WithParamInterface<Break> {};

// The closing shot comes after a wait of 1200, more than the second that the tone and the silence
// take together.
TEST_P(CtrlBreakEnd, BeepsThenEndsThroughTheClosingPicture) {
  const Result r =
      Quinta(std::string(GetParam().script) + "break\nwait 1200\nshot closing\nkey enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // 500 Hz for half a second, then half a second of silence before the picture.
  const size_t on = r.sound.find(" on 500");
  ASSERT_NE(on, std::string::npos) << r.sound;
  // The time stands at the start of its log line, so the number is read from just after the line
  // end before the match. On the first line rfind finds none and returns npos; adding 1 wraps to
  // 0, the start of the log. A tone logged as 3000 on 500 gives 3000.
  const long start = std::stol(r.sound.substr(r.sound.rfind('\n', on) + 1));
  // The search starts at the tone itself, so an earlier sound's end cannot be taken for this
  // one's.
  const size_t offAt = r.sound.find(" off", on);
  ASSERT_NE(offAt, std::string::npos);
  const long stop = std::stol(r.sound.substr(r.sound.rfind('\n', offAt) + 1));
  EXPECT_NEAR(stop - start, 500, 20);
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_EQ(r.Farewell(), GetParam().farewell);
}

// The pause case writes out the five Enters because kToGame is a pointer, and only literals can be
// joined at compile time into the const char* that the case holds.
INSTANTIATE_TEST_SUITE_P(Moments, CtrlBreakEnd,
                         ::testing::Values(Break{"StartPicture", "", false},
                                           Break{"Title", "key enter\n", true},
                                           Break{"Play", kToGame, true},
                                           Break{"PausePrompt",
                                                 "key enter\nkey enter\nkey enter\nkey enter\nkey "
                                                 "enter\nkey esc\n",
                                                 true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The script gives no Enter after the break, so nothing but the break can end the run. The final
// screen is still the closing picture, where a normal end would show text.
TEST_F(Run, CtrlBreakDuringTheClosingPictureEndsAtOnce) {
  const Result r = Quinta("key enter\nkey ctrl+x\nshot closing\nbreak\nwait 1200\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.sound.find(" on 500"), std::string::npos);
  EXPECT_TRUE(FullColourPicture(Shot("final")));  // the rest of the handlers skipped
}

// A missing record file is no error: the screens come up without their pictures. A file that is
// too short does stop the program, as the next test shows.
TEST_F(Run, MissingPictureRecordsLeaveThePicturesOut) {
  fs::remove(drive / "QUINTA.PFT");
  // With its pictures the about screen takes 100 to 200 ms a lap, as screens_test.cpp measures it,
  // so a wait of 1000 has room for five laps and a tile would have had time to appear.
  const Result r = Quinta(
      "key enter\nshot title\nkey enter\nwait 1000\nshot about\nkey enter\nkey "
      "enter\nkey enter\nbreak\nwait 1200\nkey enter\n",
      "--pictures .");  // no pictures there either
  ASSERT_EQ(r.status, 0) << r.err;
  const RgbPicture title = Shot("title");
  const RgbPicture about = Shot("about");
  // No black picture on the blue page; no tile in the about screen's corner.
  EXPECT_EQ(CountIn(title, Rgb{0, 0, 0}, 60, 70, 580, 400), 0);
  // The title area must hold no black pixel, but this corner must be black throughout: 5 to 96 is
  // 92 across, 10 to 62 is 53 down, 4876 pixels in all.
  EXPECT_EQ(CountIn(about, Rgb{0, 0, 0}, 5, 10, 96, 62), 92 * 53);
  EXPECT_TRUE(r.Farewell());
}

// The file is there but ends too soon, so reading it fails after the start picture. The handlers
// still show the closing picture, which takes the second Enter.
TEST_F(Run, ShortPictureRecordFileStopsWithTheExitHandlers) {
  std::ofstream(drive / "QUINTA.PFT", std::ios::binary | std::ios::trunc) << std::string(1000, 'x');
  const Result r = Quinta("key enter\nshot closing\nkey enter\n");
  EXPECT_EQ(r.status, 70);
  EXPECT_EQ(r.err, "quinta: run-time error 100 (read error) reading QUINTA.PFT\n");
  EXPECT_TRUE(FullColourPicture(Shot("closing")));
  EXPECT_FALSE(r.Farewell());  // the title's texts were never drawn
  EXPECT_TRUE(r.ScreenBlank());
  EXPECT_EQ(r.out.find("Runtime error"), std::string::npos);
}

// Without the picture neither the start nor the closing screen waits for a key. Four Enters reach
// the game where other tests need five, and the n at the end needs no Enter after it.
TEST_F(Run, MissingPictureSkipsBothShowings) {
  fs::remove(drive / "QUINTA.PCZ");
  const Result r = Quinta(
      "shot first\nkey enter\nkey enter\nkey enter\nkey enter\n"
      "key esc\nkey f\ntype Bo\nkey enter\nkey n\n",
      "--pictures .");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Shot("first").height, 480);  // straight to the title
  EXPECT_EQ(Shot("final").width, 720);   // and from the question to text
  EXPECT_TRUE(r.Farewell());
}

}  // namespace
