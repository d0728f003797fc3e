/*
 * Draws glyph text and the screen frame on a freshly booted test machine, then judges the result
 * by the pixels in its display memory. Each test starts with Open, which must come before drawing,
 * since it boots the machine and sets the global glyph state that the drawing calls share.
 * Expected places are worked out by hand as pixel coordinates and compared with the bounds, counts
 * or single pixels read back. The last test instead assembles four screens into a picture file,
 * checking only their sizes and the writing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fixture.h"
#include "util/png.h"

namespace quinta::display {
namespace {

using testing::DisplayTest;

class GlyphText : public DisplayTest {
 protected:
  void Open(int16_t kind) {
    // Boot comes first because it makes the machine that OpenFor then puts into graphics. The
    // glyph globals are set last, so a second Open in one test does not depend on what the first
    // left.
    Boot(kind == 3 ? machine::Adapter::Ega : machine::Adapter::Vga);
    OpenFor(kind);
    GreekGlyphs = false;
    GlyphColour = 14;
    SetGlyphPosition(0, 0);
  }

  // The 16 x 8 glyph bits read back from the doubled pixels of a cell.
  std::array<uint8_t, 16> CellBits(int left, int top) const {
    std::array<uint8_t, 16> rows{};
    for (int i = 0; i < 16; ++i) {
      for (int k = 0; k < 8; ++k) {
        const int x = left + 2 * k, y = top + 2 * i;
        const int c = Pixel(x, y);
        // A glyph pixel covers 2 x 2 screen pixels, so all four must agree before the top left one
        // can stand for them.
        EXPECT_TRUE(c == Pixel(x + 1, y) && c == Pixel(x, y + 1) && c == Pixel(x + 1, y + 1));
        // Bit 7 is the leftmost pixel: pixels set at k = 0 and k = 3 give 0x80 | 0x10 = 0x90.
        // GlyphColour must still be the colour the cell was drawn in.
        if (c == GlyphColour) rows[i] |= static_cast<uint8_t>(0x80 >> k);
      }
    }
    return rows;
  }

  struct Bounds {
    // Inverted limits, so that the first pixel found replaces all four; a blank screen leaves them
    // as they are and equals Bounds{}.
    int left = 9999, top = 9999, right = -1, bottom = -1;
    bool operator==(const Bounds&) const = default;
  };
  Bounds Drawn() const {
    Bounds b;
    for (int y = 0; y < M().ScreenHeight(); ++y) {
      for (int x = 0; x < M().ScreenWidth(); ++x) {
        if (Pixel(x, y) == 0) continue;
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
      }
    }
    return b;
  }
  const machine::Machine& M() const { return *m_; }
};

TEST_F(GlyphText, CharactersLandInTheirGridCells) {
  struct Case {
    int16_t kind, column, row;
    int left, top;
  };
  // Columns are 16 pixels apart from x = 8. Rows are 28 apart from y = 20 for kind 3 (row 5: 20 +
  // 140 = 160) and 32 apart from y = 60 for kind 9 (row 12: 60 + 384 = 444).
  for (const Case& c : {Case{3, 0, 0, 8, 20}, Case{3, 38, 5, 616, 160}, Case{9, 0, 0, 8, 60},
                        Case{9, 7, 12, 120, 444}}) {
    Open(c.kind);
    SetGlyphPosition(c.column, c.row);
    DrawGlyphChar(0xDB);  // full block: the whole cell
    EXPECT_EQ(Drawn(), (Bounds{c.left, c.top, c.left + 15, c.top + 31}))
        << "kind " << c.kind << " cell " << c.column << "," << c.row;
    EXPECT_EQ(CountPixels(14), 16 * 32);
  }
}

TEST_F(GlyphText, CellsShowTheTableBitsLeftmostFirst) {
  Open(9);
  SetGlyphPosition(3, 2);
  DrawGlyphText("\x82");  // é, read as an unsigned code
  std::array<uint8_t, 16> expected;
  std::memcpy(expected.data(), GlyphTableLatin[0x82], 16);
  // Column 3, row 2 lies at x = 8 + 3 * 16 = 56, y = 60 + 2 * 32 = 124.
  EXPECT_EQ(CellBits(56, 124), expected);

  UseGreekGlyphs(true);
  DrawGlyphChar(0x97);  // Ω, next column
  std::memcpy(expected.data(), GlyphTableGreek[0x97], 16);
  EXPECT_EQ(CellBits(72, 124), expected);
}

TEST_F(GlyphText, GreekLetterAIsOneRowShorter) {
  Open(9);
  DrawGlyphChar('A');
  const int latinBottom = Drawn().bottom;
  // Opened anew so that the Latin letter is off the screen and cannot count in the second bounds.
  Open(9);
  UseGreekGlyphs(true);
  DrawGlyphChar('A');
  // The Latin letter ends on glyph row 11; the final 1 is the lower of its two screen lines.
  EXPECT_EQ(latinBottom, 60 + 2 * 11 + 1);
  EXPECT_EQ(Drawn().bottom, latinBottom - 2);
}

TEST_F(GlyphText, PositionAdvancesAndWraps) {
  Open(9);
  struct Case {
    int16_t column, row;
    uint8_t ch;
    int16_t nextColumn, nextRow;
  };
  for (const Case& c : {Case{0, 0, ' ', 1, 0}, Case{38, 4, 'x', 39, 4}, Case{39, 4, 'x', 0, 5},
                        Case{39, 21, ' ', 0, 0}}) {
    SetGlyphPosition(c.column, c.row);
    DrawGlyphChar(c.ch);
    EXPECT_EQ(GlyphColumn, c.nextColumn) << c.column << "," << c.row;
    EXPECT_EQ(GlyphRow, c.nextRow) << c.column << "," << c.row;
  }
  Open(3);
  // The last cell of kind 3's grid of 40 x 12: the first blank wraps to (0,0), the second moves on
  // to column 1.
  SetGlyphPosition(39, 11);
  DrawGlyphText("  ");
  EXPECT_EQ(GlyphRow, 0);
  EXPECT_EQ(GlyphColumn, 1);
  EXPECT_EQ(Drawn(), Bounds{}) << "blanks draw nothing";
  DrawGlyphText("");
  EXPECT_EQ(GlyphColumn, 1);
}

TEST_F(GlyphText, BigTextSquaresAndSpacing) {
  Open(9);
  // Two full blocks: each glyph pixel an 8 x 8 square, characters 63 + gap apart.
  for (int16_t gap : {0, 1, 2}) {
    graph::setfillstyle(graph::SOLID_FILL, 0);
    // Clears the previous gap's blocks, as the loop does not open the graphics again.
    graph::bar(0, 0, 639, 479);
    DrawBigText(10, 20, gap, "\xDB\xDB");
    EXPECT_EQ(Drawn(), (Bounds{20, 80, 20 + 63 + gap + 63, 80 + 127})) << gap;
    // The first block ends at x = 83 and the second starts at 83 + gap: they share a column at gap
    // 0, touch at 1, and leave x = 84 blank at 2.
    EXPECT_EQ(Pixel(20 + 64, 100) != 0, gap <= 1) << gap;
  }
  EXPECT_EQ(GlyphColumn, 0) << "the grid position is not used";

  Open(3);
  DrawBigText(10, 20, 1, "");
  EXPECT_EQ(Drawn(), Bounds{});
  DrawBigText(10, 20, 1, "A");
  EXPECT_EQ(Drawn().top, 40 + 2 * 8) << "no offset on EGA; A starts on glyph row 2";
  EXPECT_EQ(Pixel(20 + 3 * 8, 56), 14);
  EXPECT_EQ(Pixel(20 + 3 * 8 - 1, 56), 0);
}

TEST_F(GlyphText, FramePageForEachMode) {
  struct Probe {
    int x, y, colour;
  };
  struct Case {
    int16_t kind;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {3,
       {{0, 0, 4},
        {1, 1, 0},
        {2, 4, 1},
        {626, 336, 1},
        {10, 10, 11},
        {13, 11, 11},
        {14, 12, 1},
        {19, 15, 11},
        {20, 16, 1},
        {16, 338, 8},
        {639, 349, 0},
        {635, 20, 8},
        {627, 14, 0}}},
      {9,
       {{0, 0, 4},
        {5, 0, 4},
        {1, 1, 0},
        {2, 10, 1},
        {626, 458, 1},
        {10, 18, 11},
        {618, 450, 11},
        {19, 447, 11},
        {20, 445, 1},
        {16, 460, 8},
        {640 - 1, 472, 8},
        {628, 23, 8},
        {639, 479, 0}}},
  };
  for (const Case& c : cases) {
    Open(c.kind);
    // Colour 4 is not passed to the frame, so a probe that finds 4 shows a pixel left alone, while
    // 0 shows one painted black.
    graph::setfillstyle(graph::SOLID_FILL, 4);
    graph::bar(0, 0, 639, 479);
    DrawScreenFrame(11, 1, 8);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(Pixel(p.x, p.y), p.colour) << "kind " << c.kind << " at " << p.x << "," << p.y;
    }
  }
}

// Every glyph of both tables in the program's own glyph text: four VGA
// screens, put together as docs/glyphs.png.
TEST_F(GlyphText, GlyphPage) {
  util::RgbPicture page{1280, 960, std::vector<uint8_t>(1280 * 960 * 3)};
  const char* hex = "0123456789ABCDEF";
  // Parts 0 and 1 hold the Latin codes from 0x00 and 0x80, parts 2 and 3 the Greek ones, laid out
  // two by two.
  for (int part = 0; part < 4; ++part) {
    Open(9);
    DrawScreenFrame(11, 1, 8);
    const bool greek = part >= 2;
    const int first = (part % 2) * 0x80;
    UseGreekGlyphs(false);
    GlyphColour = 14;
    SetGlyphPosition(2, 0);
    DrawGlyphText(greek ? "Greek 8 x 14" : "Latin 8 x 16");
    for (int j = 0; j < 16; ++j) {
      SetGlyphPosition(static_cast<int16_t>(5 + 2 * j), 1);
      DrawGlyphChar(static_cast<uint8_t>(hex[j]));
    }
    for (int r = 0; r < 8; ++r) {
      GlyphColour = 14;
      UseGreekGlyphs(false);
      SetGlyphPosition(1, static_cast<int16_t>(2 + r));
      // The row's high hex digit: with first = 0x80 and r = 2 it is hex[8 + 2], so the label reads
      // "A_".
      DrawGlyphChar(static_cast<uint8_t>(hex[(first >> 4) + r]));
      DrawGlyphChar('_');
      GlyphColour = 15;
      UseGreekGlyphs(greek);
      for (int j = 0; j < 16; ++j) {
        // Set for each glyph, because drawing advances one column and the table uses every second
        // one.
        SetGlyphPosition(static_cast<int16_t>(5 + 2 * j), static_cast<int16_t>(2 + r));
        DrawGlyphChar(static_cast<uint8_t>(first + 16 * r + j));
      }
    }
    const util::RgbPicture shot = M().Frame();
    // The copy below relies on exactly this size, so a different one must end the test here.
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    const int ox = (part % 2) * 640, oy = (part / 2) * 480;
    for (int y = 0; y < 480; ++y) {
      // Copies one screen line into its quarter of the page; part 3 starts at pixel 480 * 1280 +
      // 640, times 3 bytes.
      std::memcpy(&page.rgb[((oy + y) * 1280 + ox) * 3], &shot.rgb[y * 640 * 3], 640 * 3);
    }
  }
  const auto out = std::filesystem::path(QUINTA_BINARY_DIR) / "glyphs.png";
  std::string error;
  ASSERT_TRUE(util::WritePng(out, page, &error)) << error;
  // The copy in the source tree is replaced only on request; an ordinary run writes just to the
  // build folder.
  if (std::getenv("QUINTA_WRITE_DOCS") != nullptr) {
    ASSERT_TRUE(
        util::WritePng(std::filesystem::path(QUINTA_SOURCE_DIR) / "docs/glyphs.png", page, &error))
        << error;
  }
}

}  // namespace
}  // namespace quinta::display
