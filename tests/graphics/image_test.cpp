/*
 * Checks saving screen blocks with getimage and putting them back with putimage: buffer sizes, the
 * round trip, the combining operations, clipping and the refusal of bad input. GraphicsTest has
 * already booted a machine and opened the mode when a test starts, once in 640 x 350 and once in
 * 640 x 480. The tests draw with bar or write the planes directly, then read single pixels or
 * compare whole planes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics_fixture.h"

namespace quinta::graph::testing {
namespace {

using ImageTest = GraphicsTest;

// A screen where every pixel differs from its neighbours.
void Pattern(machine::Machine& m) {
  // Along a row the value steps by 7; one row down adds 640 * 7 + 1 = 4481, which is 1 modulo 16.
  // A block put back one pixel off would therefore show.
  for (size_t i = 0; i < m.Planes().size(); ++i)
    m.WritablePlanes()[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
}

TEST_P(ImageTest, SizeIsHeaderAndPackedRows) {
  // Four header bytes, then rows of two pixels a byte: 16 wide and 16 high gives 4 + 8 * 16 = 132.
  EXPECT_EQ(imagesize(100, 100, 115, 115), 4u + 8 * 16);
  EXPECT_EQ(imagesize(115, 115, 100, 100), 4u + 8 * 16) << "corners in any order";
  EXPECT_EQ(imagesize(0, 0, 0, 0), 5u);
  EXPECT_EQ(imagesize(0, 0, 2, 0), 6u) << "odd widths round up";
  EXPECT_EQ(imagesize(146, 146, 493, 203), 4u + 174 * 58);
  // The block would need 4 + 320 * 350 = 112,004 bytes, which a 16-bit size can't hold, so the
  // answer is 0.
  EXPECT_EQ(imagesize(0, 0, 639, 349), 0u) << "more than 64 KB";
  EXPECT_EQ(imagesize(-32768, -32768, 32767, 32767), 0u);
}

TEST_P(ImageTest, BlocksRoundTrip) {
  const struct {
    int16_t l, t, r, b;
  } cases[] = {{146, 146, 493, 203}, {96, 100, 111, 115},  {0, 0, 0, 0},
               {-4, -3, 11, 12},     {630, 340, 645, 355}, {3, 7, 2, 6}};
  for (const auto& c : cases) {
    Pattern(*m_);
    const std::vector<uint8_t> before = m_->Planes();
    std::vector<uint8_t> buffer(imagesize(c.l, c.t, c.r, c.b) + 16);
    getimage(c.l, c.t, c.r, c.b, buffer);
    // The header holds width and height less one, low byte first: 146 to 493 stores 347 as 0x5B,
    // 0x01.
    EXPECT_EQ(buffer[0] | buffer[1] << 8, std::abs(c.r - c.l));
    EXPECT_EQ(buffer[2] | buffer[3] << 8, std::abs(c.b - c.t));
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 639, 479);
    putimage(std::min(c.l, c.r), std::min(c.t, c.b), buffer, COPY_PUT);
    // Exactly the block's on-screen pixels come back.
    const int w = 640;
    for (size_t i = 0; i < before.size(); ++i) {
      const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      const bool inside = x >= std::min(c.l, c.r) && x <= std::max(c.l, c.r) &&
                          y >= std::min(c.t, c.b) && y <= std::max(c.t, c.b);
      ASSERT_EQ(m_->Planes()[i], inside ? before[i] : 0) << x << "," << y;
    }
  }
}

// The block is colour 6, so 12 ^ 6 = 10, 9 | 6 = 15 and 12 & 6 = 4, while NOT_PUT writes 6
// inverted in four bits, which is 9.
TEST_P(ImageTest, OperationsCombineWithTheScreen) {
  setfillstyle(SOLID_FILL, 6);
  bar(0, 0, 1, 0);
  std::vector<uint8_t> block(imagesize(0, 0, 1, 0));
  getimage(0, 0, 1, 0, block);
  const struct {
    int16_t op;
    uint16_t screen, result;
  } cases[] = {
      {COPY_PUT, 9, 6}, {XOR_PUT, 12, 10}, {OR_PUT, 9, 15}, {AND_PUT, 12, 4}, {NOT_PUT, 0, 9}};
  for (const auto& c : cases) {
    setfillstyle(SOLID_FILL, c.screen);
    bar(10, 10, 11, 10);
    putimage(10, 10, block, c.op);
    EXPECT_EQ(getpixel(10, 10), c.result) << c.op;
    EXPECT_EQ(getpixel(11, 10), c.result) << c.op;
  }
}

// Put at -3, -1, the 10 x 3 block keeps 7 columns and 2 rows on the screen, so 14 pixels are drawn
// and charged.
TEST_P(ImageTest, BlocksOverTheEdgesPutAndChargeOnlyTheScreensPixels) {
  setfillstyle(SOLID_FILL, 5);
  bar(0, 0, 9, 2);
  std::vector<uint8_t> block(imagesize(0, 0, 9, 2));
  getimage(0, 0, 9, 2, block);
  const struct {
    int16_t left, top, op;
    long ink;
  } cases[] = {
      {-3, -1, COPY_PUT, 7 * 2},
      {-3, -1, XOR_PUT, 7 * 2},
      {static_cast<int16_t>(getmaxx() - 4), static_cast<int16_t>(getmaxy() - 1), XOR_PUT, 5 * 2},
      {static_cast<int16_t>(getmaxx() - 4), 10, OR_PUT, 5 * 3},
  };
  const machine::Costs costs = machine::Costs::Period486();
  const double call = costs.us[static_cast<size_t>(machine::Cost::GraphCall)];
  const double pixel = costs.us[static_cast<size_t>(machine::Cost::Pixel)];
  for (const auto& c : cases) {
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, getmaxx(), getmaxy());
    putimage(c.left, c.top, block, c.op);
    const long ink =
        std::count_if(m_->Planes().begin(), m_->Planes().end(), [](uint8_t v) { return v == 5; });
    EXPECT_EQ(ink, c.ink) << c.left << "," << c.top << " op " << c.op;
    const int times = 1000;
    const uint64_t t0 = m_->Now();
    // Averaging 1000 calls evens out the clock's whole microseconds; less the fixed cost of a
    // call, the time gives the pixels charged. The ink is counted before this loop because
    // repeated XOR puts erase and redraw the block.
    for (int i = 0; i < times; ++i) putimage(c.left, c.top, block, c.op);
    const double each = static_cast<double>(m_->Now() - t0) / times;
    EXPECT_EQ(std::lround((each - call) / pixel), ink) << c.left << "," << c.top << " op " << c.op;
  }
}

TEST_P(ImageTest, BadBuffersAreRefused) {
  Pattern(*m_);
  const std::vector<uint8_t> before = m_->Planes();
  std::vector<uint8_t> small(10, 0xAB);
  getimage(0, 0, 15, 15, small);  // too small: nothing written
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(small, std::vector<uint8_t>(10, 0xAB));
  getimage(0, 0, 15, 15, {});
  putimage(0, 0, {}, COPY_PUT);
  const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  putimage(0, 0, header, COPY_PUT);  // claims a huge block it does not hold
  // Claims 16 x 16 pixels, which take 132 bytes, but holds 7.
  const uint8_t truncated[] = {15, 0, 15, 0, 1, 2, 3};
  putimage(0, 0, truncated, COPY_PUT);
  std::vector<uint8_t> ok(imagesize(0, 0, 3, 3));
  getimage(0, 0, 3, 3, ok);
  putimage(0, 0, ok, 99);  // no such operation
  // The ends of the 16-bit range: 32767 plus the block's width must not wrap round onto the
  // screen.
  putimage(-32768, 32767, ok, COPY_PUT);
  putimage(32767, -32768, ok, XOR_PUT);
  EXPECT_EQ(m_->Planes(), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageTest, ::testing::ValuesIn(kSixteenColourModes), ModeName);

}  // namespace
}  // namespace quinta::graph::testing
