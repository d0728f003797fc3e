/*
 * Draws lines, rectangles, bars, discs and pixel blocks through the graphics calls, then checks
 * the pixels left on the screen and, in several tests, the time the modelled machine charges for
 * them. Pixels are read back as rows of hex digits with a dot for colour 0, as the bounds and
 * count of the coloured pixels, or as the raw planes. Time is the difference of two clock readings
 * taken around repeated draws. Colour, fill, line style and write mode persist between calls, so
 * the table-driven tests set the graphics mode again before a case to start from a blank screen
 * and default settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace quinta::graph::testing {
namespace {

using Rows = std::vector<std::string>;

using ShapesTest = GraphicsTest;

// Cases that set no colour come out as F, the drawing colour 15 that setgraphmode restores. The
// shallow line passes exactly between two rows at x = 3 and x = 5; the upper row is taken there,
// and must be taken for the reversed line too, or the two would differ.
TEST_P(ShapesTest, ExactPixels) {
  const struct {
    const char* what;
    void (*draw)();
    Rows rows;  // block (0, 0)-(9, 7)
  } cases[] = {
      {"horizontal line, both ends",
       [] { line(2, 1, 6, 1); },
       {"..........", "..FFFFF...", "..........", "..........", "..........", "..........",
        "..........", ".........."}},
      {"shallow line",
       [] { line(2, 2, 6, 4); },
       {"..........", "..........", "..FF......", "....FF....", "......F...", "..........",
        "..........", ".........."}},
      {"the same line reversed",
       [] { line(6, 4, 2, 2); },
       {"..........", "..........", "..FF......", "....FF....", "......F...", "..........",
        "..........", ".........."}},
      {"thick horizontal line: 3 rows, square ends",
       [] {
         // A thick line covers its own row and one on each side, so y = 2 gives rows 1 to 3, while
         // the ends stay at x = 2 and x = 6.
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         line(2, 2, 6, 2);
       },
       {"..........", "..FFFFF...", "..FFFFF...", "..FFFFF...", "..........", "..........",
        "..........", ".........."}},
      {"thick vertical line: 3 columns",
       [] {
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         line(4, 6, 4, 3);
       },
       {"..........", "..........", "..........", "...FFF....", "...FFF....", "...FFF....",
        "...FFF....", ".........."}},
      {"rectangle, corners included",
       [] { rectangle(2, 1, 7, 4); },
       {"..........", "..FFFFFF..", "..F....F..", "..F....F..", "..FFFFFF..", "..........",
        "..........", ".........."}},
      {"thick rectangle, centred on the outline",
       [] {
         // The thick sides straddle the outline: they cover columns 1 to 9 and rows 1 to 7 and
         // leave a hole of columns 4 to 6 in row 4 alone.
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         rectangle(2, 2, 8, 6);
       },
       {"..........", ".FFFFFFFFF", ".FFFFFFFFF", ".FFFFFFFFF", ".FFF...FFF", ".FFFFFFFFF",
        ".FFFFFFFFF", ".FFFFFFFFF"}},
      {"bar with reversed corners, both included, no outline",
       [] {
         // Colour 4 would show up in the rows if bar drew an outline; only the fill colour 2 may
         // appear.
         setcolor(4);
         setfillstyle(SOLID_FILL, 2);
         bar(5, 3, 2, 1);
       },
       {"..........", "..2222....", "..2222....", "..2222....", "..........", "..........",
        "..........", ".........."}},
      {"clipped at the top-left corner",
       [] {
         // Clipping must not bend the line: it follows y = x + 3, so it enters the screen at (0,
         // 3). Of the bar only the pixel (0, 0) is on the screen.
         line(-6, -3, 3, 6);
         setfillstyle(SOLID_FILL, 2);
         bar(-5, -5, 0, 0);
       },
       {"2.........", "..........", "..........", "F.........", ".F........", "..F.......",
        "...F......", ".........."}},
      {"putpixel and fillellipse ignore the XOR mode",
       [] {
         // Under XOR the second of two equal draws would bring back colour 0. These calls
         // overwrite instead, so the pixel keeps 3 and the disc keeps its outline 4 and centre 2.
         setwritemode(XOR_PUT);
         putpixel(1, 1, 3);
         putpixel(1, 1, 3);
         setfillstyle(SOLID_FILL, 2);
         setcolor(4);
         fillellipse(6, 4, 1, 1);
         fillellipse(6, 4, 1, 1);
       },
       {"..........", ".3........", "..........", ".....444..", ".....424..", ".....444..",
        "..........", ".........."}},
  };
  for (const auto& c : cases) {
    // Clears the screen and undoes the line style, colours and write mode of the case before;
    // without it a thick case would widen the thin ones after it.
    setgraphmode(GetParam().mode);
    c.draw();
    EXPECT_EQ(Block(0, 0, 9, 7), c.rows) << c.what;
  }
}

// Radii are counted from the centre pixel, so 6 by 4 makes 13 by 9 pixels. The block read is one
// pixel larger on each side, to show that nothing spills over. The rows hold 7, 9, 11, 13, 13, 13,
// 11, 9 and 7 pixels, 93 in all, a total the edge test below relies on.
TEST_P(ShapesTest, TokenDiscIsSixByFour) {
  setcolor(14);
  setfillstyle(SOLID_FILL, 13);
  fillellipse(30, 22, 6, 4);
  EXPECT_EQ(Block(23, 17, 37, 27), (Rows{
                                       "...............",
                                       "....EEEEEEE....",
                                       "...EDDDDDDDE...",
                                       "..EDDDDDDDDDE..",
                                       ".EDDDDDDDDDDDE.",
                                       ".EDDDDDDDDDDDE.",
                                       ".EDDDDDDDDDDDE.",
                                       "..EDDDDDDDDDE..",
                                       "...EDDDDDDDE...",
                                       "....EEEEEEE....",
                                       "...............",
                                   }));
}

TEST_P(ShapesTest, WholeDiscsAreTheirRowsOneByOne) {
  // A disc wholly on the screen is drawn from rows worked out once; one cut
  // by the top or bottom edge row by row: the rows both show are the same,
  // and each costs what it draws.
  const machine::Costs costs = machine::Costs::Period486();
  // Charge for one pixel in the clock's unit, which turns a count of lost pixels into an expected
  // time difference.
  const double pixel = costs.us[static_cast<size_t>(machine::Cost::Pixel)];
  const int16_t cx = 200, bottom = getmaxy();
  for (int rx : {0, 1, 2, 3, 6, 7, 13, 40}) {
    for (int ry : {0, 1, 2, 4, 6, 9, 33, 63}) {
      const std::string what = std::to_string(rx) + " x " + std::to_string(ry);
      // Leaves the disc on a fresh screen and returns the average time of one call. The mode and
      // colours are set before the clock is read, so only fillellipse is timed. Averaging over 100
      // calls gives the whole-number clock a resolution of 0.01, the tolerance used below.
      auto draw = [&](int16_t cy) {
        setgraphmode(GetParam().mode);
        setcolor(14);
        setfillstyle(SOLID_FILL, 13);
        const uint64_t t0 = m_->Now();
        for (int i = 0; i < 100; ++i) fillellipse(cx, cy, rx, ry);
        return static_cast<double>(m_->Now() - t0) / 100;
      };
      // The first row of the disc is 100, and even ry = 63 ends at row 226, so this one is not
      // cut.
      const auto cy = static_cast<int16_t>(ry + 100);
      const double whole = draw(cy);
      // Must be read before the next draw, which clears the screen.
      const Rows rows = Block(cx - rx, cy - ry, cx + rx, cy + ry);
      long ink = 0;
      for (const auto& r : rows)
        ink += static_cast<long>(r.size() - std::count(r.begin(), r.end(), '.'));
      // For ry = 4 this is 3 of the 9 rows. For ry = 0 it is the only row, so nothing stays
      // visible and both sides of the comparisons are empty.
      const int cut = ry / 2 + 1;  // rows lost over the edge
      // With ry = 4 the centre is row 1 and the disc spans rows -3 to 5; screen rows 0 to 5 must
      // equal rows 3 to 8 of the whole disc.
      const double top = draw(static_cast<int16_t>(ry - cut));
      EXPECT_EQ(Block(cx - rx, 0, cx + rx, 2 * ry - cut), Rows(rows.begin() + cut, rows.end()))
          << what;
      // The mirror case: with ry = 4 the centre is bottom - 1, and the last 3 rows fall below the
      // screen.
      const double low = draw(static_cast<int16_t>(bottom - ry + cut));
      EXPECT_EQ(Block(cx - rx, bottom - 2 * ry + cut, cx + rx, bottom),
                Rows(rows.begin(), rows.end() - cut))
          << what;
      long lost = 0;
      // Counts the coloured pixels in the cut rows. The fixed charge of a call cancels out in
      // whole - top, so these pixels alone must explain the difference.
      for (int k = 0; k < cut; ++k) {
        lost += static_cast<long>(rows[static_cast<size_t>(k)].size() -
                                  std::count(rows[static_cast<size_t>(k)].begin(),
                                             rows[static_cast<size_t>(k)].end(), '.'));
      }
      // Symmetric: the rows lost at the bottom hold as much as those at the top.
      EXPECT_NEAR(whole - top, static_cast<double>(lost) * pixel, 0.01) << what;
      EXPECT_NEAR(whole - low, static_cast<double>(lost) * pixel, 0.01) << what;
      // Guards against a disc that draws nothing, which would pass the comparisons above with
      // blank rows and no difference in time.
      EXPECT_GT(ink, 0) << what;
    }
  }
}

TEST_P(ShapesTest, EllipsesAreSymmetricAndSpanTheirRadii) {
  const int cx = 320, cy = 200;
  for (int rx : {0, 1, 2, 6, 13, 40, 150}) {
    for (int ry : {0, 1, 4, 9, 33, 120}) {
      setgraphmode(GetParam().mode);
      setcolor(14);
      setfillstyle(SOLID_FILL, 13);
      // The largest disc, 150 by 120, spans columns 170 to 470 and rows 80 to 320, so none is
      // clipped and the bounds can be compared exactly.
      fillellipse(cx, cy, static_cast<int16_t>(rx), static_cast<int16_t>(ry));
      const Ink ink = InkOf(*m_);
      ASSERT_EQ(ink.left, cx - rx) << rx << " x " << ry;
      ASSERT_EQ(ink.right, cx + rx) << rx << " x " << ry;
      ASSERT_EQ(ink.top, cy - ry) << rx << " x " << ry;
      ASSERT_EQ(ink.bottom, cy + ry) << rx << " x " << ry;
      for (int dy = -ry; dy <= ry; ++dy) {
        for (int dx = -rx; dx <= rx; ++dx) {
          const uint16_t c = getpixel(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy));
          // ASSERT ends the test at the first asymmetric pixel; the largest disc alone has 301 x
          // 241 positions that could otherwise each report a failure.
          ASSERT_EQ(c, getpixel(static_cast<int16_t>(cx - dx), static_cast<int16_t>(cy + dy)));
          ASSERT_EQ(c, getpixel(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy - dy)));
        }
      }
      // The four extreme points are outline.
      EXPECT_EQ(getpixel(static_cast<int16_t>(cx + rx), cy), 14);
      EXPECT_EQ(getpixel(cx, static_cast<int16_t>(cy - ry)), 14);
    }
  }
}

// Two equal XOR draws cancel whatever the first one did, so the check between them is what proves
// that something was drawn. It matters most for the rectangle of one pixel: if its four thick
// sides each flipped the same 3 x 3 square, they would cancel within a single call.
TEST_P(ShapesTest, XorTwiceLeavesNoTrace) {
  const struct {
    const char* what;
    int thickness;
    bool isLine;
    int16_t a, b, c, d;
  } cases[] = {
      {"thin rectangle", NORM_WIDTH, false, 10, 10, 40, 30},
      {"thick rectangle", THICK_WIDTH, false, 10, 10, 40, 30},
      {"thick rectangle two pixels high", THICK_WIDTH, false, 10, 10, 40, 11},
      {"rectangle of one pixel", THICK_WIDTH, false, 20, 20, 20, 20},
      {"rectangle of one column", NORM_WIDTH, false, 20, 5, 20, 50},
      {"rectangle over the screen edge", THICK_WIDTH, false, -1, -1, 700, 500},
      {"the pause frame", THICK_WIDTH, false, 10, 10, 629, 339},
      {"steep line", NORM_WIDTH, true, 5, 5, 17, 90},
      {"thick diagonal line", THICK_WIDTH, true, 5, 90, 300, 7},
  };
  for (const auto& c : cases) {
    setgraphmode(GetParam().mode);
    // The backdrop gives XOR colours other than 0 to restore: under colour 12 a 1 turns into 13
    // and a 9 into 5.
    setfillstyle(SOLID_FILL, 1);
    bar(0, 0, 639, 349);
    bar(15, 15, 35, 25);
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 5, 5);
    // A copy, not a reference, since the planes change with the draws that follow.
    const std::vector<uint8_t> before = m_->Planes();
    setcolor(12);
    setlinestyle(SOLID_LINE, 0, static_cast<uint16_t>(c.thickness));
    setwritemode(XOR_PUT);
    if (c.isLine) {
      line(c.a, c.b, c.c, c.d);
      EXPECT_NE(m_->Planes(), before) << c.what;
      line(c.a, c.b, c.c, c.d);
    } else {
      rectangle(c.a, c.b, c.c, c.d);
      EXPECT_NE(m_->Planes(), before) << c.what;
      rectangle(c.a, c.b, c.c, c.d);
    }
    EXPECT_EQ(m_->Planes(), before) << c.what;
  }
}

TEST_P(ShapesTest, ScreenFrameAndClippedBarsStayOnScreen) {
  const int16_t maxx = getmaxx(), maxy = getmaxy();
  setcolor(14);
  rectangle(0, 0, maxx, maxy);
  // The top and bottom rows are full and the two sides add only the rows between them, so no
  // corner counts twice: 640 by 480 gives 1280 + 956 = 2236.
  EXPECT_EQ(InkOf(*m_).count, 2L * (maxx + 1) + 2L * (maxy - 1));
  EXPECT_EQ(getpixel(maxx, maxy), 14);
  EXPECT_EQ(getpixel(maxx + 1, maxy), 0) << "outside reads as 0";
  setfillstyle(SOLID_FILL, 3);
  // Covers everything but the top row and the left column, where the frame remains, so afterwards
  // the whole screen is coloured.
  bar(1, 1, 640, 480);  // beyond the edges: clipped
  EXPECT_EQ(getpixel(maxx, maxy), 3);
  EXPECT_EQ(getpixel(0, 0), 14);
  EXPECT_EQ(InkOf(*m_).count, long{maxx + 1} * (maxy + 1));
}

TEST_P(ShapesTest, HostileArgumentsNeverLeaveTheScreen) {
  const size_t size = m_->Planes().size();
  setcolor(0xFFFF);
  setfillstyle(SOLID_FILL, 0xFFFF);
  for (int thickness : {NORM_WIDTH, THICK_WIDTH}) {
    setlinestyle(SOLID_LINE, 0, static_cast<uint16_t>(thickness));
    for (int16_t mode : {COPY_PUT, XOR_PUT}) {
      setwritemode(mode);
      // The ends lie 65535 apart, more than an int16_t can hold, so this exercises the arithmetic
      // on differences as well as the clipping.
      line(-32768, -32768, 32767, 32767);
      line(32767, -32768, -32768, 32767);
      rectangle(32767, 32767, -32768, -32768);
      rectangle(-32768, 100, 32767, 100);
    }
  }
  bar(32767, 32767, -32768, -32768);
  bar(700, 10, 800, 20);
  fillellipse(320, 200, 32767, 32767);
  fillellipse(-32768, -32768, -32768, -32768);
  fillellipse(10, 10, -6, -4);
  putpixel(-1, -1, 15);
  putpixel(32767, 32767, 15);
  EXPECT_EQ(getpixel(-32768, 32767), 0);
  setlinestyle(7, 0, 1);  // no such style
  // Read straight after the bad call, so the result belongs to that call.
  EXPECT_EQ(graphresult(), grError);
  setlinestyle(SOLID_LINE, 0, 2);  // no such thickness
  EXPECT_EQ(graphresult(), grError);
  setfillstyle(99, 1);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(m_->Planes().size(), size);
  for (uint8_t v : m_->Planes()) ASSERT_LE(v, 15);
  // The colour 0xFFFF has to end up within the sixteen, as 15.
  EXPECT_EQ(getpixel(320, 200), 15);
}

// The screen's last column and row, read before drawing: every call is charged.
int16_t maxX = 0, maxY = 0;

TEST_P(ShapesTest, EdgesDrawAndChargeOnlyTheScreensPixels) {
  // Shapes up to and over the screen's edges, in both write modes: what
  // lands on the screen is drawn, and exactly that is charged.
  const struct {
    const char* what;
    void (*setup)();
    // The lambdas are held as plain function pointers and so cannot capture; the ones that need
    // the screen's edges read them from maxX and maxY.
    void (*draw)();
    long ink;  // on a blank screen
  } cases[] = {
      {"thick line on the top row", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); },
       [] { line(10, 0, 19, 0); }, 20},
      {"thick line on the right column", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); },
       [] { line(maxX, 10, maxX, 19); }, 20},
      {"corner to corner", [] {}, [] { line(0, 0, maxX, maxY); }, 640},
      {"dashed thick line on the bottom row", [] { setlinestyle(3, 0, THICK_WIDTH); },
       [] { line(0, maxY, 31, maxY); }, 40},
      {"XOR thick line over the left edge",
       [] {
         // Columns 0 to 4 of the line are on the screen, three rows each: 15.
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         setwritemode(XOR_PUT);
       },
       [] { line(-5, 40, 4, 40); }, 15},
      {"XOR thick rectangle over the right edge",
       [] {
         // The visible part starts at maxX - 6, so the top and bottom sides show 7 columns in 3
         // rows each, 42 pixels. The left side adds 3 columns in the 7 rows between, 21 more.
         // Corners flipped twice would be missing from the count.
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         setwritemode(XOR_PUT);
       },
       [] { rectangle(maxX - 5, 10, maxX + 5, 20); }, 7 * 6 + 3 * 7},
      {"bar wholly right of the screen: its nearest column", [] { setfillstyle(SOLID_FILL, 13); },
       [] { bar(maxX + 60, 10, maxX + 160, 19); }, 10},
      {"bar wholly above the screen: nothing", [] { setfillstyle(SOLID_FILL, 13); },
       [] { bar(10, -20, 19, -11); }, 0},
      {"disc touching the left edge", [] { setfillstyle(SOLID_FILL, 13); },
       [] { fillellipse(6, 100, 6, 4); }, 93},
      {"disc over the left edge", [] { setfillstyle(SOLID_FILL, 13); },
       [] { fillellipse(5, 100, 6, 4); }, 90},
      {"disc over the bottom edge", [] { setfillstyle(SOLID_FILL, 13); },
       [] { fillellipse(100, maxY, 6, 4); }, 13 + 13 + 11 + 9 + 7},
  };
  const machine::Costs costs = machine::Costs::Period486();
  const double call = costs.us[static_cast<size_t>(machine::Cost::GraphCall)];
  const double pixel = costs.us[static_cast<size_t>(machine::Cost::Pixel)];
  // Set again in each mode, before the first case draws.
  maxX = getmaxx();
  maxY = getmaxy();
  for (const auto& c : cases) {
    setgraphmode(GetParam().mode);
    setcolor(12);
    c.setup();
    c.draw();
    const long ink = InkOf(*m_).count;
    EXPECT_EQ(ink, c.ink) << c.what;
    // An even number more leaves XOR as it was; the average charge is exact
    // to well under a pixel.
    const int times = 1000;
    const uint64_t t0 = m_->Now();
    for (int i = 0; i < times; ++i) c.draw();
    const double each = static_cast<double>(m_->Now() - t0) / times;
    // A draw must cost one call plus one charge per visible pixel: 93 for the disc touching the
    // left edge, none for the bar above the screen. Charging for clipped pixels, or for an outline
    // laid over pixels already filled, would make the number too high.
    EXPECT_EQ(std::lround((each - call) / pixel), ink) << c.what;
    EXPECT_EQ(InkOf(*m_).count, ink) << c.what;
    setwritemode(COPY_PUT);
  }
}

TEST_P(ShapesTest, PutPixelsIsThePixelCallsOneByOne) {
  // A block with holes, on the screen and over its edges: the same pixels
  // and the same machine time as putpixel at each of its pixels.
  std::vector<uint8_t> block(16 * 12);
  // Holes fall at i = 3, 10, 17 and so on. The other values include 0, for example at i = 16,
  // which is a colour to be drawn and charged, not a hole.
  for (size_t i = 0; i < block.size(); ++i) block[i] = i % 7 == 3 ? kNoPixel : (i * 5) % 16;
  const int16_t right = getmaxx(), bottom = getmaxy();
  const struct {
    // The first place is wholly on the screen, the second loses 5 columns, the third shows 9
    // columns and 4 rows in the bottom right corner, and the last shows nothing.
    int16_t left, top;
  } places[] = {{20, 30},
                {-5, 40},
                {static_cast<int16_t>(right - 8), static_cast<int16_t>(bottom - 3)},
                {-40, -40}};
  // Draws the block 200 times on a fresh screen, by either route, and returns the time taken with
  // a copy of the planes, as the next run clears the screen.
  auto run = [&](int16_t left, int16_t top, bool asBlock) {
    setgraphmode(GetParam().mode);
    const uint64_t t0 = m_->Now();
    for (int i = 0; i < 200; ++i) {
      if (asBlock) {
        putpixels(left, top, 16, 12, block);
        continue;
      }
      for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 16; ++c) {
          const uint8_t v = block[r * 16 + c];
          // Pixels off the screen are still passed to putpixel, so putpixels must account for
          // those calls as well.
          if (v != kNoPixel)
            putpixel(static_cast<int16_t>(left + c), static_cast<int16_t>(top + r), v);
        }
      }
    }
    return std::pair{m_->Now() - t0,
                     std::vector<uint8_t>(m_->Planes().begin(), m_->Planes().end())};
  };
  for (const auto& at : places) {
    const auto [oneByOne, pixels] = run(at.left, at.top, false);
    const auto [asBlock, blockPixels] = run(at.left, at.top, true);
    EXPECT_EQ(blockPixels, pixels) << at.left << "," << at.top;
    // The tolerance applies to the total of all 200 blocks, so even a small error per block would
    // add up and fail.
    EXPECT_NEAR(static_cast<double>(asBlock), static_cast<double>(oneByOne), 1.0) << at.left;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShapesTest, ::testing::ValuesIn(kSixteenColourModes), ModeName);

}  // namespace
}  // namespace quinta::graph::testing
