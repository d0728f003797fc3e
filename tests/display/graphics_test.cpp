/*
 * Checks registering the linked drivers and fonts, opening, reopening and closing the graphics,
 * and the reports when one of these fails. Failures end the program, so such calls go through Run,
 * which returns the exit status while `shown` keeps the text of a message box. LinkedGraphics is a
 * global that a test may spoil and TearDown puts back. GraphicsFailing adds a machine on which
 * kind 9 cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "platform/dos/dos.h"

namespace quinta::display {
namespace {

using machine::Adapter;
using testing::DisplayTest;

class Graphics : public DisplayTest {
 protected:
  void TearDown() override {
    // Done here rather than at the end of a test, so that a failed assertion cannot leave a
    // spoiled image for the next one.
    LinkedGraphics = kLinked;
    DisplayTest::TearDown();
  }
  // Needs a booted machine, as AnswerBoxes attaches the host to it.
  int Run(void (*body)()) {
    AnswerBoxes();
    return rt::RunProgram(body);
  }
  std::string CurrentDir() {
    std::string dir;
    dos::GetCurrentDir(0, dir);
    return dir;
  }
  static constexpr uint8_t kNotAnImage[16] = {};
  // Copied when the fixture is built, before a test body can change the global.
  const LinkedImages kLinked = LinkedGraphics;
};

TEST_F(Graphics, RegistrationGivesFourFontsAndTheGameFont) {
  Boot();
  RegisterLinkedGraphics();
  InitGraphicsState();
  EXPECT_GE(FontSansSerif, 0);
  EXPECT_GE(FontSmall, 0);
  EXPECT_GE(FontTriplex, 0);
  EXPECT_GE(FontScript, 0);
  EXPECT_EQ(GameFont, FontScript);
  EXPECT_EQ(CurrentDriver, 0);
  EXPECT_EQ(CurrentMode, -1);
}

TEST_F(Graphics, RegistrationFailuresAreReportedInOrder) {
  struct Case {
    // A pointer to a member, so that one loop can spoil a different image in each pass.
    const void* LinkedImages::*image;
    const char* line;
  };
  const std::string invalidDriver = graph::grapherrormsg(graph::grInvalidDriver);
  const std::string invalidFont = graph::grapherrormsg(graph::grInvalidFont);
  const Case cases[] = {
      {&LinkedImages::cgaDriver, "Driver CGA: "}, {&LinkedImages::egaVgaDriver, "Driver EGA/VGA: "},
      {&LinkedImages::sans, "SansSerifFont: "},   {&LinkedImages::small, "SmallFont: "},
      {&LinkedImages::triplex, "TriplexFont: "},  {&LinkedImages::script, "ScribeFont: "},
  };
  for (const Case& c : cases) {
    Boot();
    // Repairs the image spoiled in the pass before, so that just one is bad at a time.
    LinkedGraphics = kLinked;
    LinkedGraphics.*c.image = kNotAnImage;
    // A mark that registration must overwrite: when a font fails, a changed FontScript shows that
    // the last font was still tried.
    FontScript = -99;
    const int status = Run(RegisterLinkedGraphics);
    EXPECT_EQ(status, 1) << c.line;
    const bool driver =
        c.image == &LinkedImages::cgaDriver || c.image == &LinkedImages::egaVgaDriver;
    const std::string line = std::string(c.line) + (driver ? invalidDriver : invalidFont);
    // One character more than the line is compared, so the message must be followed by a blank.
    EXPECT_EQ(M().TextRows()[0].substr(0, line.size() + 1), line + " ") << ScreenText();
    EXPECT_EQ(M().CursorRow(), 1) << "the line ends";
    if (!driver) {
      EXPECT_NE(FontScript, -99) << "all four fonts are tried first";
    }
  }
  // A later font failing as well: the first in order is the one named.
  Boot();
  LinkedGraphics = kLinked;
  LinkedGraphics.small = kNotAnImage;
  LinkedGraphics.script = kNotAnImage;
  EXPECT_EQ(Run(RegisterLinkedGraphics), 1);
  EXPECT_EQ(M().TextRows()[0].rfind("SmallFont: ", 0), 0u) << ScreenText();
}

TEST_F(Graphics, ReopeningTheSameKindOnlyResetsTheMode) {
  Boot();
  OpenFor(9);
  EXPECT_EQ(M().VideoMode(), machine::kModeVga16);
  EXPECT_EQ(CurrentDriver, 9);
  EXPECT_EQ(CurrentMode, 2);
  // Colour, fill and pixels are moved away from their defaults, so that the reset by the second
  // OpenGraphics can be seen.
  graph::setcolor(4);
  graph::setfillstyle(graph::SOLID_FILL, 5);
  graph::bar(0, 0, 100, 100);
  const uint64_t before = M().Now();
  OpenGraphics(9);
  EXPECT_EQ(CountPixels(0), 640 * 480) << "screen cleared";
  EXPECT_EQ(graph::getcolor(), 15) << "settings at their defaults";
  EXPECT_GE(M().Now() - before, 1000u) << "a millisecond's wait";
  EXPECT_EQ(CurrentMode, 2);
}

TEST_F(Graphics, AnotherKindClosesAndOpensAnew) {
  Boot();
  OpenFor(9);
  OpenGraphics(3);
  EXPECT_EQ(M().VideoMode(), machine::kModeEga16);
  EXPECT_EQ(CurrentDriver, 3);
  EXPECT_EQ(CurrentMode, 1);
  EXPECT_EQ(graph::getmaxy(), 349);
  OpenGraphics(9);
  EXPECT_EQ(graph::getmaxy(), 479);

  CloseGraphics();
  EXPECT_EQ(M().VideoMode(), machine::kModeText);
  EXPECT_EQ(CurrentDriver, 0);
  EXPECT_EQ(CurrentMode, -1);
  // Written after the first close; setting the text mode a second time would clear it.
  M().Poke(0xB800, 0, 'X');
  CloseGraphics();  // closed already: nothing happens
  EXPECT_EQ(M().Peek(0xB800, 0), 'X');
}

TEST_F(Graphics, KindWithoutAModeIsAnUnknownDriver) {
  Boot();
  RegisterLinkedGraphics();
  InitGraphicsState();
  // Kind 1 is what the adapter choice gives for a CGA card, but OpenGraphics ends with status 1
  // and names the number.
  EXPECT_EQ(Run([] { OpenGraphics(1); }), 1);
  EXPECT_NE(shown.find("Pilote (1) inconnu"), std::string::npos) << shown;
}

// VGA asked on an EGA card: every attempt fails.
class GraphicsFailing : public Graphics {
 protected:
  void SetUp() override {
    // Starting in \GAME, neither the root nor the driver directory, makes a change of directory
    // visible.
    Boot(Adapter::Ega, "\\GAME");
    RegisterLinkedGraphics();
    InitGraphicsState();
  }
  static void OpenVga() { OpenGraphics(9); }
};

TEST_F(GraphicsFailing, MissingDriverDirectoryIsAnIoError) {
  // \DEVKIT does not exist here, so the run ends with runtime error 3, path not found, on the text
  // screen and with no message box.
  EXPECT_EQ(Run(OpenVga), 3);
  EXPECT_NE(ScreenText().find("Runtime error 3"), std::string::npos) << ScreenText();
  EXPECT_TRUE(shown.empty());
}

TEST_F(GraphicsFailing, ThirdAttemptReportsTheLibraryMessage) {
  // With the directory present the attempts get as far as the library, which reports that no
  // fitting card was detected.
  MakeDriveDir("\\DEVKIT");
  EXPECT_EQ(Run(OpenVga), 1);
  // The library's text, then its code.
  const std::string message = std::string(graph::grapherrormsg(graph::grNotDetected)) + " : -2";
  EXPECT_NE(shown.find(message), std::string::npos) << shown;
  EXPECT_EQ(CurrentMode, -1);
  EXPECT_EQ(CurrentDir(), "DEVKIT") << "left in the driver directory";
}

TEST_F(GraphicsFailing, DriverDirectoryOnTheStartDriveMeansItsRoot) {
  WriteFile("\\pilotes.1FO", "c:\r\n");
  EXPECT_EQ(Run(OpenVga), 1);
  // The setting holds a drive and no directory. The current directory comes back without drive or
  // leading backslash, so the root is the empty string, where the test above got DEVKIT.
  EXPECT_EQ(CurrentDir(), "");
}

}  // namespace
}  // namespace quinta::display
