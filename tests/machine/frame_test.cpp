/*
 * Draws pictures with Machine::Frame in text, CGA, planar and 256-colour modes and compares single
 * pixels with expected RGB values. Each test writes video memory or the planes, sets palette,
 * blink or cursor state, and then takes a frame. A frame is a copy of one moment, so a test that
 * changes state takes another before looking again. The last test reads the text screen as strings
 * instead.
 */
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/textfont.h"

namespace quinta::machine {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The picture is packed, three bytes a pixel, row after row with no padding. Nothing checks the
// range, so x and y must lie inside the picture.
Rgb At(const util::RgbPicture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Counts columns and rows from 0. The character goes to the even byte and its attribute to the odd
// one after it: column 3, row 2 is cell 163, bytes 326 and 327.
void PutCell(Machine& m, int col, int row, uint8_t ch, uint8_t attr) {
  m.Poke(0xB800, static_cast<uint16_t>((row * 80 + col) * 2), ch);
  m.Poke(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1), attr);
}

class TextFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bit 0x20 of the start line hides the cursor; without this its lines could cover pixels that
    // a test compares.
    m.SetCursorShape(0x20, m.CursorEnd());  // no cursor unless a test wants one
  }
  Machine m;
};

// Cells are 9 by 16 pixels, so 80 by 25 of them make 720 by 400. Column 3 starts at x = 27 with
// its ninth column at 35, column 4 has its ninth at 44, and row 2 starts at y = 32.
TEST_F(TextFrame, CellsFollowTheFontInTheirAttributeColours) {
  PutCell(m, 3, 2, 'A', 0x1E);   // yellow on blue
  PutCell(m, 4, 2, 0xC4, 0x4F);  // line graphics: 9th column repeats the 8th
  const util::RgbPicture p = m.Frame();
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  const Rgb blue{0, 0, 0xAA}, yellow{0xFF, 0xFF, 0x55}, red{0xAA, 0, 0}, white{0xFF, 0xFF, 0xFF};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = kTextFont8x16[uint8_t{'A'}][y] & (0x80 >> x);
      EXPECT_EQ(At(p, 27 + x, 32 + y), on ? yellow : blue) << x << "," << y;
    }
    EXPECT_EQ(At(p, 35, 32 + y), blue) << "9th column of a letter is background";
    // Bit 0 is the rightmost of the eight font pixels, the one the ninth column must copy.
    const bool eighth = kTextFont8x16[0xC4][y] & 1;
    EXPECT_EQ(At(p, 44, 32 + y), eighth ? white : red) << y;
  }
  EXPECT_EQ(At(p, 0, 0), (Rgb{0, 0, 0}));  // a cleared cell: grey on black, a space
}

TEST_F(TextFrame, BlinkingCellsHideTheirGlyphHalfTheTimeOrShowABrightBackground) {
  // 0x9E is yellow on blue with bit 7 set. While blinking is on, that bit makes the glyph come and
  // go; with blinking off it belongs to the background, turning colour 1 into 9, light blue.
  PutCell(m, 0, 0, 0xDB, 0x9E);
  const Rgb blue{0, 0, 0xAA}, lightBlue{0x55, 0x55, 0xFF};
  const util::RgbPicture on = m.Frame();
  m.Advance(kTextBlinkUs);
  const util::RgbPicture off = m.Frame();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(off, x, y), blue);
      const bool lit = kTextFont8x16[0xDB][y] & (0x80 >> x);
      EXPECT_EQ(At(on, x, y), (lit ? Rgb{0xFF, 0xFF, 0x55} : blue));
    }
  }
  PutCell(m, 1, 0, ' ', 0x9E);
  m.SetBlink(false);
  EXPECT_EQ(At(m.Frame(), 9, 0), lightBlue);
}

TEST_F(TextFrame, CursorDrawsItsScanLinesInTheCellsForeground) {
  PutCell(m, 10, 5, ' ', 0x0C);
  m.SetCursor(10, 5);
  m.SetCursorShape(13, 14);
  const util::RgbPicture p = m.Frame();
  const Rgb lightRed{0xFF, 0x55, 0x55}, black{0, 0, 0};
  EXPECT_EQ(At(p, 92, 80 + 12), black);
  EXPECT_EQ(At(p, 92, 80 + 13), lightRed);
  EXPECT_EQ(At(p, 98, 80 + 14), lightRed);
  EXPECT_EQ(At(p, 92, 80 + 15), black);
  m.SetCursorShape(m.CursorStart() | 0x20, m.CursorEnd());
  EXPECT_EQ(At(m.Frame(), 92, 80 + 13), black);
}

// Even rows start at offset 0 and odd rows at 0x2000, 80 bytes to a row. A byte holds four pixels,
// the leftmost in the top two bits, so 01 10 11 00 reads 1 2 3 0. Pixel value 0 shows the
// background colour, here blue.
TEST(CgaFrame, TwoInterleavedBanksThroughTheChosenPalette) {
  Machine m;
  ASSERT_TRUE(m.SetVideoMode(kModeCga4));
  m.Poke(0xB800, 0x0000, 0b01101100);       // row 0: 1 2 3 0
  m.Poke(0xB800, 0x2000, 0b11000000);       // row 1
  m.Poke(0xB800, 0x0050, 0b10000000);       // row 2
  m.Poke(0xB800, 0x2050 + 79, 0b00000001);  // row 3, last pixel
  m.SetCgaBackground(1);
  util::RgbPicture p = m.Frame();
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  const Rgb cyan{0, 0xAA, 0xAA}, magenta{0xAA, 0, 0xAA}, white{0xAA, 0xAA, 0xAA}, blue{0, 0, 0xAA};
  EXPECT_EQ(At(p, 0, 0), cyan);
  EXPECT_EQ(At(p, 1, 0), magenta);
  EXPECT_EQ(At(p, 2, 0), white);
  EXPECT_EQ(At(p, 3, 0), blue);
  EXPECT_EQ(At(p, 0, 1), white);
  EXPECT_EQ(At(p, 0, 2), magenta);
  EXPECT_EQ(At(p, 319, 3), cyan);
  EXPECT_EQ(At(p, 318, 3), blue);
  m.SetCgaPalette(0);
  p = m.Frame();
  EXPECT_EQ(At(p, 0, 0), (Rgb{0, 0xAA, 0}));
  EXPECT_EQ(At(p, 1, 0), (Rgb{0xAA, 0, 0}));
  EXPECT_EQ(At(p, 2, 0), (Rgb{0xAA, 0x55, 0}));
}

// A register's low three bits add 0xAA to blue, green and red, the next three 0x55 in the same
// order. So 20, binary 010100, is red 0xAA with green 0x55, brown, and 9 is blue 0xAA + 0x55 =
// 0xFF.
TEST(PlanarFrame, ColoursGoThroughThePaletteRegisters) {
  struct Case {
    uint8_t reg;
    Rgb shows;
  } cases[] = {{0, {0, 0, 0}},           {4, {0xAA, 0, 0}},        {20, {0xAA, 0x55, 0}},
               {56, {0x55, 0x55, 0x55}}, {63, {0xFF, 0xFF, 0xFF}}, {0x09, {0, 0, 0xFF}}};
  for (uint8_t mode : {kModeEga16, kModeVga16}) {
    Machine m;
    ASSERT_TRUE(m.SetVideoMode(mode));
    const int w = 640, h = mode == kModeEga16 ? 350 : 480;
    // The planes are addressed as one colour number per pixel, so this is the last pixel of the
    // screen.
    m.WritablePlanes()[static_cast<size_t>(h - 1) * w + 639] = 5;
    for (const auto& c : cases) {
      m.SetPaletteRegister(5, c.reg);
      const util::RgbPicture p = m.Frame();
      ASSERT_EQ(p.height, h);
      EXPECT_EQ(At(p, 639, h - 1), c.shows) << int(c.reg);
    }
    EXPECT_EQ(At(m.Frame(), 0, 0), (Rgb{0, 0, 0}));
  }
  // The defaults give the usual 16 colours.
  Machine m;
  m.SetVideoMode(kModeVga16);
  for (uint8_t i = 0; i < 16; ++i) {
    m.WritablePlanes()[i] = i;
    EXPECT_EQ(At(m.Frame(), i, 0), kStandardColours[i]) << int(i);
  }
}

// 63 must reach 255 and 32 must give 130; a plain shift by two bits would give 252 and 128.
TEST(DacFrame, SixBitComponentsScaleToEightBits) {
  Machine m;
  ASSERT_TRUE(m.SetVideoMode(kModeVga256));
  m.SetDacColour(200, {63, 32, 1});
  m.Poke(0xA000, 319 + 199 * 320, 200);
  m.Poke(0xA000, 1, 14);  // default DAC: yellow
  const util::RgbPicture p = m.Frame();
  EXPECT_EQ(At(p, 319, 199), (Rgb{255, 130, 4}));
  EXPECT_EQ(At(p, 1, 0), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(At(p, 0, 0), (Rgb{0, 0, 0}));
}

TEST(TextRows, AreTheCharactersOfTheTextScreen) {
  Machine m;
  PutCell(m, 0, 24, 0xC9, 0x07);
  PutCell(m, 79, 24, 'Z', 0x70);
  const auto rows = m.TextRows();
  EXPECT_EQ(rows[0], std::string(80, ' '));
  // The cast matters where char is signed: 0xC9 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<uint8_t>(rows[24][0]), 0xC9);
  EXPECT_EQ(rows[24][79], 'Z');
}

}  // namespace
}  // namespace quinta::machine
