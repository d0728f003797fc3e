/*
 * Checks which graphics adapter kind the program picks at start, and what is set up for a kind.
 * For each Path row the suite boots a machine, writes the setting files, runs StartUpBody as a
 * program and compares the chosen kind, the exit status and the text shown. StartUpBody returns
 * nothing, so the kind comes back through the global `chosen`. The DisplaySetUp tests call the
 * set-up routines themselves and read the glyph globals, the text screen and the video state.
 */
#include "display/adapter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/bios/bios.h"

namespace quinta::display {
namespace {

using machine::Adapter;
using testing::DisplayTest;

int16_t chosen = 0;

// The start-up's share of the adapter choice.
void StartUpBody() {
  // Set before anything can end the program: when ChooseAdapterKind ends it, the assignment below
  // never happens and -1 remains, not the kind of the row before.
  chosen = -1;
  InitGlyphText();
  chosen = ChooseAdapterKind(library::StartDirectory, DetectAdapter());
}

struct Path {
  const char* name;
  Adapter adapter;
  const char* cwd;
  // Names from the root of the drive, with the bytes to write. Boot has already made cwd by then,
  // so a file may lie in it.
  std::vector<std::pair<const char*, const char*>> files;
  int16_t kind;  // -1: the program ends first
  int status;
  const char* message;  // on the text screen; "" for none
};

class AdapterChoice : public DisplayTest, public ::testing::WithParamInterface<Path> {};

TEST_P(AdapterChoice, EndsWhereExpected) {
  const Path& p = GetParam();
  Boot(p.adapter, p.cwd);
  for (const auto& [name, bytes] : p.files) WriteFile(name, bytes);
  // Must follow Boot, since it attaches the host to the machine made there.
  AnswerBoxes();
  const int status = rt::RunProgram(StartUpBody);
  EXPECT_EQ(chosen, p.kind);
  EXPECT_EQ(status, p.status);
  // A message box may be gone from the screen once the program has ended, so the text kept while
  // it was waiting for a key comes first.
  const std::string seen = shown.empty() ? ScreenText() : shown;
  if (*p.message != '\0') {
    EXPECT_NE(seen.find(p.message), std::string::npos) << seen;
  } else {
    EXPECT_TRUE(shown.empty()) << "no message box expected:\n" << shown;
  }
}

const char* const kUnknownCard = "Unknow Graphic Card : CGA, EGA or VGA expected";

// With no setting file the detected card decides. GRPILOTE.1FO in the start directory overrides
// it, as in SettingNamesEga, where a VGA card with "EGA" gives 3. In DirectoryFileRedirects the
// start directory is \JEUX\PUZZLE, so PUZZLE.1FO beside it names C:\CONF; the EGA there wins over
// the CGA in the start directory. At the root the directory name is empty, which leaves \.1FO as
// the file to read.
INSTANTIATE_TEST_SUITE_P(
    Display, AdapterChoice,
    ::testing::Values(
        Path{"Vga", Adapter::Vga, "\\", {}, 9, 0, ""},
        Path{"Ega", Adapter::Ega, "\\", {}, 3, 0, ""},
        Path{"Cga", Adapter::Cga, "\\", {}, 1, 0, ""},
        Path{"HerculesHasNoName", Adapter::Hercules, "\\", {}, -1, 1, "Pilote ??? inconnu"},
        Path{"NoAdapter", Adapter::None, "\\", {}, -1, 0, kUnknownCard},
        Path{"Mcga", Adapter::Mcga, "\\", {}, -1, 0, kUnknownCard},
        Path{"SettingNamesEga", Adapter::Vga, "\\", {{"\\GRPILOTE.1FO", "EGA\r\n"}}, 3, 0, ""},
        Path{"SettingReplacesHercules",
             Adapter::Hercules,
             "\\",
             {{"\\GRPILOTE.1FO", "VGA\r\n"}},
             9,
             0,
             ""},
        Path{"LowerCaseIsUnknown",
             Adapter::Vga,
             "\\",
             {{"\\GRPILOTE.1FO", "vga\r\n"}},
             -1,
             1,
             "Pilote vga inconnu"},
        Path{"LeadingBlankIsKept",
             Adapter::Vga,
             "\\",
             {{"\\GRPILOTE.1FO", " VGA\r\n"}},
             -1,
             1,
             "Pilote  VGA inconnu"},
        Path{"TrailingBlanksAreHarmless",
             Adapter::Ega,
             "\\",
             {{"\\GRPILOTE.1FO", "VGA   \r\n"}},
             9,
             0,
             ""},
        Path{"FirstNonEmptyLineCounts",
             Adapter::Vga,
             "\\",
             {{"\\GRPILOTE.1FO", "\r\n   \r\nEGA\r\nCGA\r\n"}},
             3,
             0,
             ""},
        Path{"LooksInTheStartDirectory",
             Adapter::Vga,
             "\\JEUX",
             {{"\\GRPILOTE.1FO", "CGA\r\n"}, {"\\JEUX\\GRPILOTE.1FO", "EGA\r\n"}},
             3,
             0,
             ""},
        Path{"DirectoryFileRedirects",
             Adapter::Vga,
             "\\JEUX\\PUZZLE",
             {{"\\JEUX\\PUZZLE.1FO", "C:\\CONF\r\n"},
              {"\\JEUX\\PUZZLE\\GRPILOTE.1FO", "CGA\r\n"},
              {"\\CONF\\GRPILOTE.1FO", "EGA\r\n"}},
             3,
             0,
             ""},
        Path{"RootReadsTheNamelessFile",
             Adapter::Vga,
             "\\",
             {{"\\.1FO", "C:\\CONF\r\n"},
              {"\\GRPILOTE.1FO", "CGA\r\n"},
              {"\\CONF\\GRPILOTE.1FO", "EGA\r\n"}},
             3,
             0,
             ""}),
    [](const ::testing::TestParamInfo<Path>& test) { return std::string(test.param.name); });

class DisplaySetUp : public DisplayTest {};

TEST_F(DisplaySetUp, GeometryFollowsTheKind) {
  Boot();
  struct Row {
    int16_t kind, columns, rows, offsetY;
  };
  for (const Row& r :
       {Row{1, 40, 12, 0}, Row{3, 40, 12, 0}, Row{9, 40, 22, 40}, Row{7, 40, 11, 40}}) {
    SetDisplayGeometry(r.kind);
    EXPECT_EQ(TextAdapterKind, r.kind);
    EXPECT_EQ(GlyphColumns, r.columns);
    EXPECT_EQ(GlyphRows, r.rows);
    EXPECT_EQ(GlyphOffsetY, r.offsetY);
  }
}

TEST_F(DisplaySetUp, UnknownKindEndsWithTheCardLine) {
  Boot();
  // Run as a program because the call ends it; the lambda captures nothing.
  const int status = rt::RunProgram([] { SetDisplayGeometry(2); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(ScreenText().find(std::string(kUnknownCard)), std::string::npos) << ScreenText();
}

TEST_F(DisplaySetUp, InitGlyphTextGivesTheStartValues) {
  Boot(Adapter::Ega);
  // Values unlike the expected ones, so that the checks below prove InitGlyphText wrote them. The
  // kind and the 12 rows follow from the EGA card booted above.
  GlyphColumn = 5;
  GlyphRow = 3;
  GlyphColour = 9;
  GreekGlyphs = false;
  InitGlyphText();
  EXPECT_EQ(GlyphColumn, 0);
  EXPECT_EQ(GlyphRow, 0);
  EXPECT_EQ(GlyphColour, 2);
  EXPECT_TRUE(GreekGlyphs);
  EXPECT_EQ(TextAdapterKind, 3);
  EXPECT_EQ(GlyphRows, 12);
  EXPECT_EQ(DetectAdapter(), 3);
}

TEST_F(DisplaySetUp, ResetVgaTextLeavesAClearedColourTextScreen) {
  Boot();
  // The first cell of colour text memory; it must turn into a blank when the screen is cleared.
  M().Poke(0xB800, 0, 'X');
  ResetVgaText();
  EXPECT_EQ(M().VideoMode(), machine::kModeText);
  EXPECT_EQ(M().Peek(0xB800, 0), ' ');
  EXPECT_EQ(M().CharGenHeight(), 16);
}

}  // namespace
}  // namespace quinta::display
