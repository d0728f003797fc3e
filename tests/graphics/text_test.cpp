/*
 * Checks text output by comparing what the measuring calls promise with the bounds of the pixels
 * drawn. Most tests go through one helper that clears the screen, sets font, size, justification
 * and colour, draws a single text and returns its ink. The helper leaves that style in force, so
 * textwidth and textheight called after it measure the same style. The layout tests hold screen
 * texts to the room they have, and the last test compares cached glyphs with freshly stroked ones
 * in pixels and in machine time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/state.h"

namespace quinta::graph::testing {
namespace {

// A character scale as two fractions, mx/dx across and my/dy down, in the argument order of
// setusercharsize: "5/2 x 2" is 5, 2, 2, 1.
struct Size {
  const char* name;
  uint16_t mx, dx, my, dy;
};
// Every size the program writes at.
const Size kSizes[] = {{"1/1", 1, 1, 1, 1},
                       {"2/3", 2, 3, 2, 3},
                       {"1/2", 1, 2, 1, 2},
                       {"5/2 x 2", 5, 2, 2, 1},
                       {"4/10 x 1/2", 4, 10, 1, 2}};
const uint16_t kFonts[] = {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, SCRIPT_FONT};

class TextFixture : public GraphicsTest {
 protected:
  // Draws with the given style on a cleared screen and returns the ink.
  Ink Draw(uint16_t font, const Size& size, uint16_t h, uint16_t v, int16_t x, int16_t y,
           std::string_view text) {
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 639, 479);
    // The bitmap font is drawn at size 1 and ignores the given scale. For the stroked fonts size 0
    // selects the user scale, which the next line sets.
    settextstyle(font, HORIZ_DIR, font == DEFAULT_FONT ? 1 : 0);
    if (font != DEFAULT_FONT) setusercharsize(size.mx, size.dx, size.my, size.dy);
    settextjustify(h, v);
    setcolor(15);
    outtextxy(x, y, text);
    return InkOf(*m_);
  }
};

// The letters are chosen for their extent: HIEH reaches the top of the box but not its bottom,
// while the descenders in Hgpqy must end on its last row, 40 + h - 1.
TEST_P(TextFixture, SizeMatchesWhatIsDrawn) {
  for (uint16_t font : kFonts) {
    for (const Size& size : kSizes) {
      const std::string what = std::to_string(font) + " at " + size.name;
      const bool bitmap = font == DEFAULT_FONT;
      const Ink caps = Draw(font, size, LEFT_TEXT, TOP_TEXT, 20, 40, "HIEH");
      const long w = textwidth("HIEH"), h = textheight("HIEH");
      ASSERT_GT(caps.count, 0) << what;
      // The box runs from the capitals' top down to the descenders' bottom.
      EXPECT_EQ(caps.top, 40) << what;
      const Ink low = Draw(font, size, LEFT_TEXT, TOP_TEXT, 20, 40, "Hgpqy");
      EXPECT_EQ(low.top, 40) << what;
      EXPECT_EQ(low.bottom, 40 + h - 1) << what;
      EXPECT_LT(caps.bottom, low.bottom) << what;
      // The advance cells hold the letters, with little to spare.
      EXPECT_GE(caps.left, 20) << what;
      EXPECT_LE(caps.right, 20 + w) << what;
      EXPECT_GE(caps.right - caps.left + 1, w * 3 / 4) << what;
      // Twice the text may differ by one pixel from twice the width, which leaves room for
      // rounding at fractional scales.
      EXPECT_NEAR(textwidth("HIEHHIEH"), 2 * w, 1) << what;
      if (bitmap) {
        // Four cells of 8 pixels, whichever entry of kSizes is being tried.
        EXPECT_EQ(w, 32);
      }
    }
  }
}

TEST_P(TextFixture, JustificationPlacesTheBox) {
  for (uint16_t font : kFonts) {
    const Size& size = kSizes[0];
    settextstyle(font, HORIZ_DIR, font == DEFAULT_FONT ? 1 : 0);
    // Measured before Draw sets the scale, so the scale in force here must already be the 1/1 of
    // kSizes[0]; another size would have to be set first.
    const long w = textwidth("Hgpqy"), h = textheight("Hgpqy");
    const Ink left = Draw(font, size, LEFT_TEXT, BOTTOM_TEXT, 300, 200, "Hgpqy");
    const Ink centre = Draw(font, size, CENTER_TEXT, CENTER_TEXT, 300, 200, "Hgpqy");
    const Ink right = Draw(font, size, RIGHT_TEXT, TOP_TEXT, 300, 200, "Hgpqy");
    // BOTTOM_TEXT puts the last row of the box on y itself, and TOP_TEXT its first row.
    EXPECT_EQ(left.bottom, 200) << font << ": the box stands on y";
    EXPECT_EQ(right.top, 200) << font;
    // Halves round down: a box 25 high starts at 200 - 12 = 188 and ends at 212.
    EXPECT_EQ(centre.top, 200 - h / 2) << font;
    EXPECT_EQ(centre.bottom - centre.top + 1, h) << font;
    // Comparing two left edges of the same text cancels the blank space before its first letter,
    // which leaves just the shift by the justification.
    EXPECT_EQ(centre.left - left.left, -(w / 2)) << font;
    EXPECT_EQ(right.left - left.left, -w) << font;
    EXPECT_LE(right.right, 300) << font;
  }
}

// The codes are bytes of the DOS character set, such as 0x82 for an e with an acute accent. Letter
// and accented letter are drawn at the same place with the same justification, so their bounds can
// be compared directly.
TEST_P(TextFixture, AccentsSitOnTheirLetters) {
  const struct {
    uint8_t code;
    char base;
    bool below;  // cedilla
  } cases[] = {{0x82, 'e', false}, {0x8A, 'e', false}, {0x88, 'e', false}, {0x89, 'e', false},
               {0x85, 'a', false}, {0x83, 'a', false}, {0x84, 'a', false}, {0x87, 'c', true},
               {0x93, 'o', false}, {0x94, 'o', false}, {0x96, 'u', false}, {0x97, 'u', false},
               {0x81, 'u', false}, {0x8C, 'i', false}, {0x8B, 'i', false}, {0x90, 'E', false},
               {0x80, 'C', true}};
  for (uint16_t font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, SCRIPT_FONT}) {
    for (const Size& size : {kSizes[0], kSizes[2]}) {
      for (const auto& c : cases) {
        const std::string what =
            std::to_string(font) + " " + size.name + " " + std::to_string(c.code);
        const char base[] = {c.base, 0};
        const char accented[] = {static_cast<char>(c.code), 0};
        const Ink plain = Draw(font, size, LEFT_TEXT, BOTTOM_TEXT, 100, 200, base);
        const Ink marked = Draw(font, size, LEFT_TEXT, BOTTOM_TEXT, 100, 200, accented);
        // An accent must not move the text that follows, so the advance stays that of the plain
        // letter.
        EXPECT_EQ(textwidth(accented), textwidth(base)) << what;
        EXPECT_GT(marked.count, plain.count) << what;
        if (c.below) {
          EXPECT_GT(marked.bottom, plain.bottom) << what;
        } else if (c.base != 'i') {
          // At least two rows higher: a letter whose top is row 180 needs its accent to reach row
          // 178 or above. The i is left out, as it already carries a dot of its own.
          EXPECT_LT(marked.top, plain.top - 1) << what << ": a gap above the letter";
        }
        // Over the letter: inside its advance cell.
        EXPECT_GE(marked.left, 99) << what;
        EXPECT_LE(marked.right, 101 + textwidth(base)) << what;
        if (c.base != 'i') {
          EXPECT_GE(marked.left, plain.left - 1) << what;
          EXPECT_LE(marked.right, plain.right + 1) << what;
        }
      }
    }
  }
}

// The texts of the game and high-score screens stay where they are placed.
class LayoutTest : public TextFixture {};

// The texts are centred on (x, y), and their ink has to stay within the given bounds, both ends
// included.
TEST_P(LayoutTest, GameScreenTextsFit) {
  const struct {
    const char* text;
    const Size size;
    int16_t x, y;
    int left, top, right, bottom;  // the room they have
  } cases[] = {
      {"QUINTA", kSizes[0], 544, 100, 455, 83, 634, 124},
      {"QUINTA", kSizes[0], 547, 102, 455, 83, 637, 124},
      {"   0 point", kSizes[1], 544, 140, 455, 125, 638, 155},
      {"9999 points", kSizes[1], 544, 140, 455, 125, 638, 155},
      {"S)ans AIDE,  F)in  ou  R)eprise ? ", kSizes[2], 320, 174, 149, 149, 490, 200},
      {"A)vec AIDE,  F)in  ou  R)eprise ? ", kSizes[2], 320, 174, 149, 149, 490, 200},
      {"Collection Zinolia", kSizes[0], 320, 100, 10, 83, 629, 129},
      {"Bon divertissement avec QUINTA !!!", kSizes[2], 320, 240, 10, 230, 629, 250},
  };
  for (const auto& c : cases) {
    const Ink ink = Draw(SCRIPT_FONT, c.size, CENTER_TEXT, CENTER_TEXT, c.x, c.y, c.text);
    EXPECT_GE(ink.left, c.left) << c.text;
    EXPECT_GE(ink.top, c.top) << c.text;
    EXPECT_LE(ink.right, c.right) << c.text;
    EXPECT_LE(ink.bottom, c.bottom) << c.text;
  }
  // The second text is split after \x82 because the f that follows is a hex digit and would be
  // read as part of the escape.
  const char* about[] = {"              Pour obtenir l'ensemble des jeux",
                         ("      d'\x82veil, de r\x82"
                          "flexion  et de logique de la collection,"),
                         "      adressez-vous \x85 l'association O.R.V.E. de TOURVAL !"};
  for (const char* text : about) {
    const Ink ink = Draw(SCRIPT_FONT, kSizes[4], LEFT_TEXT, CENTER_TEXT, 102, 160, text);
    EXPECT_LE(ink.right, 629) << text;
    EXPECT_GE(ink.top, 150) << text;
    EXPECT_LE(ink.bottom, 169) << text << ": clear of the next line";
  }
}

TEST_P(LayoutTest, HighScoreTableFits) {
  settextstyle(SCRIPT_FONT, HORIZ_DIR, 0);
  setusercharsize(5, 2, 2, 1);
  // Taken while the title's scale is set, and used again for y0 after the scale has changed.
  // Centred on h / 2 + 4, the title's box starts at row 4.
  const int h = textheight("High Scores");
  const int y = h / 2 + 4;
  const Ink title = Draw(SCRIPT_FONT, kSizes[3], CENTER_TEXT, CENTER_TEXT, 320, y, "High Scores");
  EXPECT_GE(title.left, 1);
  EXPECT_LE(title.right, 638);
  EXPECT_GE(title.top, 1);
  // From here the measurements are those of the table rows at half size; they must not be taken
  // before this call.
  setusercharsize(1, 2, 1, 2);
  const int y0 = y + h + 6;
  const int w = 24 * textwidth("_");
  const int step = 3 * textheight("High Scores") / 2;
  const int rowHeight = textheight("H");
  // The row on which the question is centred, 10 pixels and half its height above the last row of
  // the screen.
  const int question = getmaxy() - 10 - textheight("Une autre partie (O/N) ? ") / 2;
  EXPECT_GT(y0 - rowHeight / 2, title.bottom) << "the first row clears the title";
  // For each of the two columns the tenth row, the lowest, is tried, with the name starting at the
  // column and the score ending w pixels to its right.
  for (int column : {30, getmaxx() / 2 + 30}) {
    const Ink name =
        Draw(SCRIPT_FONT, kSizes[2], LEFT_TEXT, CENTER_TEXT, static_cast<int16_t>(column),
             static_cast<int16_t>(y0 + 9 * step), "Jean-Fran\x87ois G");
    const Ink score =
        Draw(SCRIPT_FONT, kSizes[2], RIGHT_TEXT, CENTER_TEXT, static_cast<int16_t>(column + w),
             static_cast<int16_t>(y0 + 9 * step), "1234");
    EXPECT_LT(name.right, score.left) << "a long name stays left of its score";
    EXPECT_LE(score.right, 638);
    EXPECT_LT(name.bottom, question - rowHeight / 2) << "the last row clears the question";
  }
  EXPECT_GT(step, rowHeight) << "rows keep apart";
}

TEST_P(TextFixture, HostileTextIsHarmless) {
  std::string all;
  // Starts at 1, which gives all byte values except the zero that ends a C string.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (uint16_t font : kFonts) {
    settextstyle(font, HORIZ_DIR, 0);
    setusercharsize(65535, 1, 65535, 1);
    outtextxy(0, 0, all);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    outtextxy(-32768, 32767, all);
    if (font != DEFAULT_FONT) {
      EXPECT_EQ(textheight("x"), 65535) << "clamped";
    }
    setusercharsize(1, 65535, 1, 65535);
    outtextxy(320, 200, all);
    EXPECT_EQ(textwidth(""), 0);
    setusercharsize(1, 1, 1, 1);
    outtextxy(320, 200, "");
    outtextxy(32767, 32767, all);
    settextstyle(font, VERT_DIR, 10);
    outtextxy(320, 200, all);
    settextstyle(font, HORIZ_DIR, 4);
    // Undoes the RIGHT_TEXT and BOTTOM_TEXT set above, so the next font starts from the top left
    // again.
    settextjustify(LEFT_TEXT, TOP_TEXT);
  }
  // A zero divisor must be refused with an error instead of being divided by.
  setusercharsize(1, 0, 1, 1);
  EXPECT_EQ(graphresult(), grError);
  settextstyle(11, HORIZ_DIR, 1);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 1);  // not linked in
  EXPECT_EQ(graphresult(), grFontNotFound);
  // The loop ended on SCRIPT_FONT at size 4, so a width of 16, two cells of 8, shows that the
  // default font is in force after the refusals.
  EXPECT_EQ(textwidth("ab"), 16) << "the default font stays";
  for (uint8_t v : m_->Planes()) ASSERT_LE(v, 15);
}

TEST_P(TextFixture, KeptGlyphsAreTheirStrokes) {
  // Glyphs seen before are written from their kept pixels: the same pixels
  // and the same machine time as their strokes, at every size and direction,
  // kept at one place and put at another, over each edge of the screen.
  struct Case {
    // The scale in size is used only when charSize is USER_CHAR_SIZE; the last case has a fixed
    // size of 3 and ignores it.
    uint16_t font, direction, charSize;
    Size size;
    uint16_t h, v;
    const char* text;
  };
  const Case cases[] = {
      {SANS_SERIF_FONT, HORIZ_DIR, USER_CHAR_SIZE, kSizes[1], CENTER_TEXT, CENTER_TEXT,
       "  12 points"},
      {TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE, kSizes[0], LEFT_TEXT, TOP_TEXT, "Quinta:.,;"},
      {SANS_SERIF_FONT, HORIZ_DIR, USER_CHAR_SIZE, kSizes[3], RIGHT_TEXT, BOTTOM_TEXT, "Scores"},
      {SMALL_FONT, HORIZ_DIR, USER_CHAR_SIZE, kSizes[2], CENTER_TEXT, TOP_TEXT, "Une autre ?"},
      {SCRIPT_FONT, VERT_DIR, USER_CHAR_SIZE, kSizes[4], LEFT_TEXT, CENTER_TEXT, "Vertical gpq"},
      {SANS_SERIF_FONT, VERT_DIR, 3, kSizes[0], RIGHT_TEXT, TOP_TEXT, "Edge \x82\x85"},
  };
  const int16_t right = getmaxx(), bottom = getmaxy();
  const std::pair<int16_t, int16_t> places[] = {{300, 150},
                                                {-12, 40},
                                                {static_cast<int16_t>(right - 20), 60},
                                                {200, 2},
                                                {400, static_cast<int16_t>(bottom - 2)},
                                                {310, 160},
                                                {5, static_cast<int16_t>(bottom)}};
  // Draws the text 70 times, ten rounds of the seven places. With keep false the glyphs are
  // forgotten before each call, so each text is stroked anew; with keep true they are forgotten
  // once, before the clock is read, and later calls can use what earlier ones kept.
  auto run = [&](const Case& c, bool keep) {
    setgraphmode(GetParam().mode);
    settextstyle(c.font, c.direction, c.charSize);
    if (c.charSize == USER_CHAR_SIZE) setusercharsize(c.size.mx, c.size.dx, c.size.my, c.size.dy);
    settextjustify(c.h, c.v);
    setcolor(14);
    detail::ForgetGlyphs();
    const uint64_t t0 = m_->Now();
    for (int i = 0; i < 70; ++i) {
      // Lies inside the timed stretch, so forgetting must not advance the machine's clock, or the
      // two totals would differ.
      if (!keep) detail::ForgetGlyphs();
      const auto [x, y] = places[static_cast<size_t>(i) % std::size(places)];
      outtextxy(x, y, c.text);
    }
    return std::pair{m_->Now() - t0,
                     std::vector<uint8_t>(m_->Planes().begin(), m_->Planes().end())};
  };
  for (const Case& c : cases) {
    const auto [strokes, strokePixels] = run(c, false);
    const auto [kept, keptPixels] = run(c, true);
    EXPECT_EQ(keptPixels, strokePixels) << c.text;
    // The screen still shows the second run; this rules out two blank screens that merely agree.
    EXPECT_NE(InkOf(*m_).count, 0) << c.text;
    // Exact to well under a pixel a call.
    EXPECT_NEAR(static_cast<double>(kept), static_cast<double>(strokes), 1.0) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TextFixture, ::testing::ValuesIn(kSixteenColourModes), ModeName);
// The layout positions are fixed numbers for one screen size, so these tests run in the first mode
// only.
INSTANTIATE_TEST_SUITE_P(Modes, LayoutTest, ::testing::Values(kSixteenColourModes[0]), ModeName);

}  // namespace
}  // namespace quinta::graph::testing
