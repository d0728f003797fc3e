/*
 * Checks the Latin and Greek glyph tables as plain data, with no machine booted. Entry copies the
 * 16 bytes of one code into an array, so that glyphs compare by value. The tests cover some given
 * glyphs, the codes both tables share, the codes that must not be empty, and the match between the
 * Latin table and the machine's text font.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "display/glyphs.h"
#include "machine/textfont.h"

namespace quinta::display {
namespace {

using Rows = std::array<uint8_t, 16>;

Rows Entry(const uint8_t (&table)[256][16], int code) {
  Rows r;
  std::memcpy(r.data(), table[code], 16);
  return r;
}

TEST(GlyphTables, GivenGlyphsAreTakenByteForByte) {
  struct Given {
    const uint8_t (*table)[256][16];
    int code;
    // Rows left out of an initializer are zero, so a shorter list also checks that the rest of the
    // glyph is empty.
    Rows rows;
  };
  const Given given[] = {
      {&GlyphTableLatin,
       0x41,
       {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6}},
      {&GlyphTableLatin, 0x20, {}},
      {&GlyphTableGreek, 0x41, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6}},
      {&GlyphTableGreek, 0x80, {0x00, 0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6}},
  };
  for (const Given& g : given) {
    EXPECT_EQ(Entry(*g.table, g.code), g.rows) << std::hex << g.code;
  }
}

TEST(GlyphTables, GreekSharesTheLatinBoxDrawingAndListedCodes) {
  for (int code = 0; code < 256; ++code) {
    // strchr also finds the terminating null, so code 0 counts as shared here; the test for code 0
    // below sends it to the 14-line branch.
    const bool shared =
        (code >= 0xB0 && code <= 0xDE) ||
        std::strchr("\x12\x15\x17\x20\x22\x3D\x5E\x7E\xF4\xF6\xF8\xFC\xFD\xFF", code) != nullptr;
    if (shared && code != 0) {
      EXPECT_EQ(Entry(GlyphTableGreek, code), Entry(GlyphTableLatin, code)) << std::hex << code;
    } else {
      // Everything else is a 14-line glyph.
      EXPECT_EQ(GlyphTableGreek[code][14] | GlyphTableGreek[code][15], 0) << std::hex << code;
    }
  }
}

TEST(GlyphTables, EveryVisibleCharacterHasAGlyph) {
  auto empty = [](const uint8_t(&table)[256][16], int code) {
    return Entry(table, code) == Rows{};
  };
  // Codes 0 and 255 are left out, and the blank is skipped below.
  for (int code = 1; code < 255; ++code) {
    if (code == 0x20) continue;
    EXPECT_FALSE(empty(GlyphTableLatin, code)) << std::hex << code;
    EXPECT_FALSE(empty(GlyphTableGreek, code)) << std::hex << code;
  }
  // The Greek letters differ from the Latin accented letters at the same codes.
  for (int code : {0x81, 0x98, 0xA3, 0xE0, 0xEA}) {
    EXPECT_NE(Entry(GlyphTableGreek, code), Entry(GlyphTableLatin, code)) << std::hex << code;
  }
}

TEST(GlyphTables, TextModeShowsTheSameLatinGlyphs) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(std::memcmp(machine::kTextFont8x16[code], GlyphTableLatin[code], 16), 0) << code;
  }
}

}  // namespace
}  // namespace quinta::display
