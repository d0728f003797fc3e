// The figures of the screens written out here, not taken from the program's
// drawing: the hand's sixteen rows, the pause band and its two texts, the
// high-score table's places and colours, the about screen's tiles and
// colours. Expected pictures are drawn with the graphics library alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "display/glyphs.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "support/machine_rig.h"
#include "whole_run.h"

namespace quinta::testing {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb At(const util::RgbPicture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}
Rgb Colour(int c) {
  return machine::kStandardColours[c];
}

// An EGA screen of the graphics library with the script font, for drawing
// what a screen must show.
class Canvas : public MachineRig {
 public:
  Canvas() {
    withDrive = false;
    withHost = false;
    Boot(machine::Adapter::Ega);
    graph::registerbgidriver(graph::EgaVgaDriver);
    font = graph::registerbgifont(graph::ScriptFont);
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    EXPECT_EQ(graph::graphresult(), graph::grOk);
    graph::settextstyle(font, graph::HORIZ_DIR, 1);
  }
  util::RgbPicture Frame() const { return m_->Frame(); }
  int16_t font = 0;
};

// Pixels of the block (left, top)-(right, bottom) that differ.
int Differences(const util::RgbPicture& a, const util::RgbPicture& b, int left, int top, int right,
                int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += At(a, x, y) != At(b, x, y);
  return n;
}

class Figures : public WholeRun {
 protected:
  // One game: the rings off and back, then finished with a score of 0 into
  // a table of one entry, and the about screen before it.
  void SetUp() override {
    WholeRun::SetUp();
    std::string table(360, '\0');
    table[0] = 3;
    table.replace(1, 3, "Bob");
    table[16] = 7;
    Spit(drive / "QUINTA.HSC", table);
    ASSERT_EQ(
        Quinta(std::string("key enter\nkey enter\nwait 300\nshot about\nkey enter\nkey enter\n"
                           "key enter\nmove 350 277\nshot hand-grid\n") +
                   kPark +
                   "shot hand\nkey esc\nshot sans\nkey s\nkey esc\nshot avec\nkey f\n"
                   "shot scores\ntype X\nkey enter\nkey n\nkey enter\n",
               "--adapter ega"),
        0);
  }
};

TEST_F(Figures, HandCursorRowsAtItsHotSpot) {
  static const char* const kHand[16] = {
      "   XXXX         ", "   X--X         ", "   X--X         ", "   X--XXXXXXXXXX",
      "   X--X--X--X--X", "XXXX--X--X--X--X", "X--X--X--X--X--X", "X--X--X--X--X--X",
      "X--------------X", "X--------------X", "XX------------XX", " XX----------XX ",
      "  XX--------XX  ", "   XXXXXXXXXX   ", "   X--------X   ", "   XXXXXXXXXX   "};
  // Hot spot (610, 200) over the panel and (350, 277) over grid lines; each
  // shot gives the other's ground. White outline, the black inside showing
  // the blue that the game sets as colour 0, the ground through the blanks.
  const util::RgbPicture panel = Picture("hand"), grid = Picture("hand-grid");
  for (const auto& [shot, ground, x0, y0] :
       {std::tuple{&panel, &grid, 610, 200}, std::tuple{&grid, &panel, 350, 277}}) {
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        const int x = x0 - 4 + c, y = y0 + r;
        const Rgb want = kHand[r][c] == 'X'   ? Colour(15)
                         : kHand[r][c] == '-' ? Colour(1)
                                              : At(*ground, x, y);
        EXPECT_EQ(At(*shot, x, y), want)
            << "hot spot " << x0 << "," << y0 << " row " << r << " column " << c;
      }
    }
  }
  // The grid's light cyan shows through the blanks there.
  EXPECT_EQ(At(grid, 354, 277), Colour(11));
}

// (146, 146)-(493, 203) on the game screen: light magenta, a blue band 3
// pixels in, the text in light green centred on (319, 174) at half size.
TEST_F(Figures, PauseBandOffersTheHelpNotInForce) {
  for (const auto& [shot, text] : {std::pair{"sans", "S)ans AIDE,  F)in  ou  R)eprise ? "},
                                   std::pair{"avec", "A)vec AIDE,  F)in  ou  R)eprise ? "}}) {
    SCOPED_TRACE(shot);
    Canvas canvas;
    graph::setfillstyle(graph::SOLID_FILL, 13);
    graph::bar(146, 146, 493, 203);
    graph::setfillstyle(graph::SOLID_FILL, 1);
    graph::bar(149, 149, 490, 200);
    graph::setusercharsize(1, 2, 1, 2);
    graph::setcolor(10);
    graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(319, 174, text);
    EXPECT_EQ(Differences(canvas.Frame(), Picture(shot), 146, 146, 493, 203), 0);
  }
}

// Title twice (dark grey shadow one pixel down-right, yellow), twenty lines
// in two columns at x 30 and 349, names left and scores right-aligned, the
// new entry yellow and the others light cyan.
TEST_F(Figures, HighScoreTablePlacesAndColours) {
  Canvas canvas;
  graph::setfillstyle(graph::SOLID_FILL, 1);
  graph::bar(0, 0, 639, 349);
  graph::setcolor(14);
  graph::rectangle(0, 0, 639, 349);
  graph::setusercharsize(5, 2, 2, 1);
  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  const int h = graph::textheight("High Scores");
  const int y = h / 2 + 4;
  graph::setcolor(8);
  graph::outtextxy(320, static_cast<int16_t>(y + 1), "High Scores");
  graph::setcolor(14);
  graph::outtextxy(319, static_cast<int16_t>(y), "High Scores");
  graph::setusercharsize(1, 2, 1, 2);
  const int y0 = y + h + 6;
  const int w = 24 * graph::textwidth("_");
  const int step = 3 * graph::textheight("High Scores") / 2;
  // Bob's 7 first, then the new 0 at place 2 above the empty entries.
  for (int k = 1; k <= 20; ++k) {
    const int x = k <= 10 ? 30 : 349;
    const int lineY = y0 + ((k - 1) % 10) * step;
    graph::setcolor(k == 2 ? 14 : 11);
    graph::settextjustify(graph::LEFT_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(static_cast<int16_t>(x), static_cast<int16_t>(lineY),
                     k == 1   ? "Bob"
                     : k == 2 ? "_"
                              : "");
    graph::settextjustify(graph::RIGHT_TEXT, graph::CENTER_TEXT);
    graph::outtextxy(static_cast<int16_t>(x + w), static_cast<int16_t>(lineY), k == 1 ? "7" : "0");
  }
  EXPECT_EQ(Differences(canvas.Frame(), Picture("scores"), 0, 0, 639, 349), 0);
}

// Black, a light cyan frame, 18 tiles of one colour each (1 to 14, none the
// same as the one drawn before it) at their places around the border.
TEST_F(Figures, AboutScreenTilesAndColours) {
  const util::RgbPicture p = Picture("about");
  ASSERT_EQ(p.height, 350);
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(At(p, x, 0), Colour(11));
    EXPECT_EQ(At(p, x, 349), Colour(11));
  }
  struct Place {
    int x, y;
  };
  std::vector<Place> lap;
  for (int i = 0; i <= 4; ++i) lap.push_back({107 * i + 5, 10});
  for (int j = 0; j <= 4; ++j) lap.push_back({540, 70 * j + 10});
  for (int i = 4; i >= 1; --i) lap.push_back({107 * i + 5, 290});
  for (int j = 4; j >= 1; --j) lap.push_back({5, 70 * j + 10});
  std::vector<int> colours;
  for (const Place& t : lap) {
    std::set<Rgb> ink;
    // The picture's rows 6 to 58 and bytes 2 to 24: a block of 92 x 53.
    for (int y = t.y; y < t.y + 53; ++y)
      for (int x = t.x; x < t.x + 92; ++x)
        if (At(p, x, y) != Colour(0)) ink.insert(At(p, x, y));
    ASSERT_EQ(ink.size(), 1u) << "tile at " << t.x << "," << t.y;
    int c = 1;
    while (c <= 14 && Colour(c) != *ink.begin()) ++c;
    EXPECT_LE(c, 14) << "tile at " << t.x << "," << t.y;
    colours.push_back(c);
  }
  // The tiles of a lap are drawn one after another from a colour other than
  // the last; the shot is taken at the end of a lap.
  for (size_t i = 1; i < colours.size(); ++i) EXPECT_NE(colours[i], colours[i - 1]) << i;
  // The heading (y 100) and the greeting (y 240) each in one colour of 9 to
  // 14, the advertisement (y 140 to 200) in cyan.
  auto inkIn = [&](int top, int bottom) {
    std::set<Rgb> ink;
    for (int y = top; y <= bottom; ++y)
      for (int x = 100; x < 540; ++x)
        if (At(p, x, y) != Colour(0)) ink.insert(At(p, x, y));
    return ink;
  };
  for (const auto& [top, bottom] : {std::pair{80, 118}, std::pair{228, 252}}) {
    const std::set<Rgb> ink = inkIn(top, bottom);
    ASSERT_EQ(ink.size(), 1u) << "y " << top;
    int c = 9;
    while (c <= 14 && Colour(c) != *ink.begin()) ++c;
    EXPECT_LE(c, 14) << "y " << top;
  }
  EXPECT_EQ(inkIn(128, 212), (std::set<Rgb>{Colour(3)}));
  // Nothing between the tiles but the black ground.
  for (int y = 63; y < 70; ++y)
    for (int x = 1; x < 639; ++x) EXPECT_EQ(At(p, x, y), Colour(0)) << x << "," << y;
}

// The glyph text of a 640 x 480 screen read back cell by cell: the 2 x 2
// squares in colour 3 of the cell (16c + 8, 32r + 60) against the glyph of
// each byte of `text` (blank past its end). The first cell that differs, or
// -1.
int FirstWrongCell(const util::RgbPicture& p, int row, const std::string& text,
                   const uint8_t (&table)[256][16]) {
  for (int c = 0; c < 39; ++c) {
    const auto ch = static_cast<uint8_t>(c < static_cast<int>(text.size()) ? text[c] : ' ');
    for (int i = 0; i < 16; ++i) {
      uint8_t bits = 0;
      for (int k = 0; k < 8; ++k)
        if (At(p, 16 * c + 8 + 2 * k, 32 * row + 60 + 2 * i) == Colour(3))
          bits |= static_cast<uint8_t>(0x80 >> k);
      if (bits != (ch == ' ' ? 0 : table[ch][i])) return c;
    }
  }
  return -1;
}

// Each line at column 19 - length / 2 of its row, in code page 437 bytes.
std::string At19(const std::string& line) {
  return line.empty() ? line : std::string(19 - line.size() / 2, ' ') + line;
}

class GlyphScreens : public WholeRun {};

TEST_F(GlyphScreens, RulesPagesTitleLinesAndTheGreekLine) {
  ASSERT_EQ(Quinta("key enter\nshot title\nkey enter\nkey enter\nshot page1\nkey enter\n"
                   "shot page2\nkey ctrl+x\nkey enter\n"),
            0);
  const char* const page1[] = {"Le but du jeu est de former le",
                               "maximum d'alignements de",
                               "5 jetons !",
                               "",
                               "On pose un jeton en cliquant",
                               "sur une case.",
                               "Lorsque plusieurs alignements",
                               "sont possibles, il faut",
                               "cliquer sur un des jetons",
                               "bleus pour pr\x82"
                               "ciser lequel",
                               "doit \x88"
                               "tre retenu."};
  const char* const page2[] = {"",
                               "Lorsqu'un pion rose est pris, on",
                               "gagne un pion que l'on pourra",
                               "poser sur n'importe quelle case !",
                               "",
                               "Pour poser un pion gagn\x82"
                               ", cliquer",
                               "sur le carr\x82"
                               " des pions gagn\x82"
                               "s.",
                               "La souris change de couleur.",
                               "On pose alors le pion o\x97"
                               " on veut.",
                               "",
                               "CTRL+X  pour QUITTER le programme"};
  const util::RgbPicture one = Picture("page1"), two = Picture("page2");
  for (int r = 0; r <= 10; ++r) {
    EXPECT_EQ(FirstWrongCell(one, r, At19(page1[r]), display::GlyphTableLatin), -1)
        << "page 1 row " << r;
    EXPECT_EQ(FirstWrongCell(two, r, At19(page2[r]), display::GlyphTableLatin), -1)
        << "page 2 row " << r;
  }
  // The title's version and credit lines from column 8 of rows 8 and 9.
  const util::RgbPicture title = Picture("title");
  const std::string eight(8, ' ');
  EXPECT_EQ(FirstWrongCell(title, 8, eight + "1995/2009 - Version 1.25", display::GlyphTableLatin),
            -1);
  EXPECT_EQ(FirstWrongCell(title, 9, eight + "Collection Zinolia", display::GlyphTableLatin), -1);

  ASSERT_EQ(Quinta("key enter\nkey enter\nkey enter\nshot greek\nkey enter\nbreak\nwait 1200\n"
                   "key enter\n",
                   "-- /GR"),
            0);
  const util::RgbPicture greek = Picture("greek");
  for (int r = 0; r <= 10; ++r) {
    const std::string want =
        r == 9 ? std::string(5, ' ') +
                     "\x43\x54\x52\x4C\x2B\x95\x20\x3A\x20\x84\xA5\xA6\x9B\xA6\xAA\x20\x8F\xA8\xA6"
                     "\x9A\xA8\xE1\xA3\xA3\x98\xAB\xA6\xAA"
               : "";
    EXPECT_EQ(FirstWrongCell(greek, r, want, display::GlyphTableGreek), -1)
        << "Greek page row " << r;
  }
}

}  // namespace
}  // namespace quinta::testing
