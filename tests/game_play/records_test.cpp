// Picture records drawn from a ".PFT" file on drive C:.
#include "display/records.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "library/files.h"

namespace quinta::testing {
namespace {

// Builds two-record picture files in memory, writes them to drive C:, draws one record through the
// program's routine and checks the pixels on the EGA screen. Tests set single picture bytes, then
// draw, which saves the buffer and opens the file, so bytes must be set before drawing. The file
// stays open until teardown.
constexpr size_t kRecord = 1644;

// Rows lie 25 bytes apart. The picture uses rows 6 to 58 and row bytes 2 to 24, four pixels a
// byte: row 6, byte 2 is offset 130 and holds pixels (0, 0) to (3, 0).
size_t PictureOffset(int row, int rowByte) {
  return 25 * row - 22 + rowByte;
}

class RecordTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    OpenGameGraphics();
    records.assign(2 * kRecord, 0);
  }
  void TearDown() override {
    // A test may end with the file never opened, so its state is checked before closing.
    if (file.state != rt::FileState::Closed) rt::Close(file);
    GamePlayTest::TearDown();
  }
  // Records count from 1, as in the drawing call.
  uint8_t& Byte(int record, int row, int rowByte) {
    return records[(record - 1) * kRecord + PictureOffset(row, rowByte)];
  }
  void Draw(int16_t record, int16_t x, int16_t y, int16_t sx, int16_t sy, int16_t colour) {
    WriteHostFile(drive / "QUINTA.PFT", records);
    ASSERT_EQ(library::OpenDataFile(file, "QUINTA.PFT", "Old"), 0);
    display::DrawPictureRecord(file, record, x, y, sx, sy, colour);
  }
  std::vector<uint8_t> records;
  rt::DataFile file;
};

struct ByteCase {
  uint8_t byte;
  std::array<bool, 4> drawn;
};

// Two bits make a pixel, highest pair first: 0x9D is 10 01 11 01, so only the second and fourth
// pixels are drawn.
TEST_F(RecordTest, OnlyPixelValueOneIsDrawn) {
  const ByteCase cases[] = {{0x55, {1, 1, 1, 1}}, {0xAA, {}},           {0xFF, {}},
                            {0x00, {}},           {0x40, {1, 0, 0, 0}}, {0x01, {0, 0, 0, 1}},
                            {0x9D, {0, 1, 0, 1}}};
  for (size_t i = 0; i < std::size(cases); ++i) Byte(1, 6 + static_cast<int>(i), 2) = cases[i].byte;
  Draw(1, 100, 50, 1, 1, 14);
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(Pixel(100 + p, 50 + static_cast<int>(i)) == 14, cases[i].drawn[p])
          << "byte " << int(cases[i].byte) << " pixel " << p;
    }
  }
}

// Everything but the picture would draw if read as pixels, so a wrong offset or row length shows
// up.
TEST_F(RecordTest, BytesOutsideThePictureNeverDraw) {
  std::fill(records.begin(), records.end(), 0x55);
  for (int r = 6; r <= 58; ++r)
    for (int b = 2; b <= 24; ++b) Byte(1, r, b) = 0;
  Draw(1, 100, 50, 1, 1, 14);
  EXPECT_EQ(CountColour(0, 0, 639, 349, 14), 0);
}

TEST_F(RecordTest, PlainDrawingCoversAllFiftyThreeRows) {
  for (int r = 6; r <= 58; ++r)
    for (int b = 2; b <= 24; ++b) Byte(1, r, b) = 0x55;
  Draw(1, 100, 50, 0, -3, 12);  // scales of 0 or less draw plainly
  EXPECT_EQ(CountColour(100, 50, 191, 102, 12), 92 * 53);
  // The same count over the whole screen proves that nothing fell outside the rectangle.
  EXPECT_EQ(CountColour(0, 0, 639, 349, 12), 92 * 53);
}

TEST_F(RecordTest, EnlargedDrawingLeavesOutTheLastRow) {
  Byte(1, 6, 2) = 0x40;    // picture pixel (0, 0)
  Byte(1, 57, 24) = 0x01;  // (91, 51)
  Byte(1, 58, 2) = 0x40;   // (0, 52): plain only
  Draw(1, 10, 20, 1, 2, 13);
  // Two picture pixels, each one wide and two high.
  EXPECT_EQ(CountColour(0, 0, 639, 349, 13), 4);
  EXPECT_EQ(Pixel(10, 20), 13);
  EXPECT_EQ(Pixel(10, 21), 13);
  EXPECT_EQ(Pixel(101, 20 + 102), 13);
  EXPECT_EQ(Pixel(101, 20 + 103), 13);
  EXPECT_EQ(Pixel(10, 20 + 104), Pixel(11, 20 + 104));  // row 58 left out
}

TEST_F(RecordTest, EnlargedBlocksAreScaleSized) {
  Byte(1, 7, 3) = 0x10;  // picture pixel (5, 1)
  Draw(1, 50, 55, 6, 5, 9);
  EXPECT_EQ(CountColour(0, 0, 639, 349, 9), 30);
  // Pixel (5, 1) at scale 6 by 5 starts at x = 50 + 5 * 6 and y = 55 + 1 * 5.
  EXPECT_EQ(CountColour(50 + 30, 55 + 5, 50 + 35, 55 + 9, 9), 30);
}

TEST_F(RecordTest, SecondRecordIsReadFromItsOwnOffset) {
  // A decoy: it would colour (0, 0) if record 1 were read instead.
  Byte(1, 6, 2) = 0x40;
  Byte(2, 6, 3) = 0x40;  // picture pixel (4, 0) of record 2
  Draw(2, 0, 0, 1, 1, 10);
  EXPECT_EQ(Pixel(4, 0), 10);
  EXPECT_EQ(Pixel(0, 0), 0);
  uint32_t size = 0;
  rt::FileSize(file, size);
  EXPECT_EQ(size, 2 * kRecord);
}

TEST_F(RecordTest, RecordPastTheEndStopsWithAnIOError) {
  WriteHostFile(drive / "QUINTA.PFT", records);
  ASSERT_EQ(library::OpenDataFile(file, "QUINTA.PFT", "Old"), 0);
  // The file holds two records, so record 3 would start exactly at its end, 3288.
  EXPECT_THROW(display::DrawPictureRecord(file, 3, 0, 0, 1, 1, 14), rt::ProgramEnd);
  EXPECT_EQ(CountColour(0, 0, 639, 349, 14), 0);
}

TEST_F(RecordTest, FileNotOpenRingsAndDrawsNothing) {
  rt::DataFile closed;
  // Assign only names the file; it is never opened here.
  rt::Assign(closed, "QUINTA.PFT");
  display::DrawPictureRecord(closed, 1, 0, 0, 1, 1, 14);
  EXPECT_EQ(CountColour(0, 0, 639, 349, 14), 0);
}

}  // namespace
}  // namespace quinta::testing
