// The hand cursor over an EGA screen: what it saves, draws and puts back.
#include "mouse/cursor.h"

#include <gtest/gtest.h>

#include <memory>

#include "machine/machine.h"
#include "mouse/driver.h"
#include "platform/graphics/graph.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/platform.h"
#include "shapes/hand.h"
#include "support/machine_fixture.h"

namespace quinta {
namespace {

// The hand, row 0 at the top: X outline, - fill, blank transparent.
const char* const kHand[16] = {
    "   XXXX         ", "   X--X         ", "   X--X         ", "   X--XXXXXXXXXX",
    "   X--X--X--X--X", "XXXX--X--X--X--X", "X--X--X--X--X--X", "X--X--X--X--X--X",
    "X--------------X", "X--------------X", "XX------------XX", " XX----------XX ",
    "  XX--------XX  ", "   XXXXXXXXXX   ", "   X--------X   ", "   XXXXXXXXXX   "};

// Gives each test an EGA machine in its 640 by 350 mode with a mouse found by InitMouse. Graphics
// come up before the mouse, and the two switches are set before Boot.
class CursorTest : public testing::BootedMachine {
 protected:
  void SetUp() override {
    withDrive = false;
    withHost = false;
    Boot(machine::Adapter::Ega);
    ASSERT_GE(graph::registerbgidriver(graph::EgaVgaDriver), 0);
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    ASSERT_EQ(graph::graphresult(), graph::grOk);
    mouse::InitMouse();
    ASSERT_TRUE(mouse::MousePresent);
  }
  // Reads the colour number straight from the machine's planes, so the checks do not depend on the
  // graphics library that drew the pixel. The position must be on the screen.
  uint8_t Pixel(int x, int y) const { return m_->Planes()[y * m_->ScreenWidth() + x]; }
  // Every pixel of the 16 x 16 block whose hot spot is (x, y) matches the
  // pattern in the given colours, blanks showing `under` (-1: not looked at).
  void ExpectHandAt(int x, int y, uint8_t outline, uint8_t fill, int under) const {
    // The hot spot is column 4 of the pattern's top row, so the block runs from x - 4 to x + 11
    // and from y to y + 15. A failed ASSERT leaves only this helper; the calling test goes on.
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        const char ch = kHand[r][c];
        const int want = ch == 'X' ? outline : ch == '-' ? fill : under;
        if (want < 0) continue;
        ASSERT_EQ(Pixel(x - 4 + c, y + r), want) << "row " << r << " col " << c;
      }
    }
  }
  void Paint(uint8_t colour) {
    graph::setfillstyle(graph::SOLID_FILL, colour);
    graph::bar(0, 0, graph::getmaxx(), graph::getmaxy());
  }
};

// The other tests trust the local copy of the pattern, so it is compared with the shape the
// program draws. The string_view makes this a comparison of text, not of pointers.
TEST_F(CursorTest, PatternIsTheHand) {
  for (int r = 0; r < 16; ++r) EXPECT_EQ(std::string_view(shapes::kHand[r]), kHand[r]) << r;
}

// An empty background buffer marks that nothing has been saved, and erasing must then put nothing
// back.
TEST_F(CursorTest, EraseBeforeAnyDrawLeavesTheScreen) {
  Paint(1);
  mouse::CursorX = 100;
  mouse::CursorY = 100;
  mouse::EraseMouseCursor();
  EXPECT_TRUE(mouse::CursorBackground.empty());
  EXPECT_EQ(Pixel(100, 100), 1);
}

// The centre is 639 / 2 = 319 and 349 / 2 = 174; the upper limits are 639 - 16 = 623 and 349 - 16
// = 333. The driver stays at (40, 50), so after preparing, the hand's position and the driver's
// may differ until the first move.
TEST_F(CursorTest, PrepareCentresAndLimitsWithoutMovingTheDriver) {
  m_->MoveMouse(40, 50);
  const int shows = mousedrv::ShowCount();
  mouse::PrepareMouseCursor(15, 0);
  EXPECT_EQ(mouse::CursorX, 319);
  EXPECT_EQ(mouse::CursorY, 174);
  EXPECT_EQ(m_->MouseLimits().minX, 8);
  EXPECT_EQ(m_->MouseLimits().maxX, 623);
  EXPECT_EQ(m_->MouseLimits().minY, 4);
  EXPECT_EQ(m_->MouseLimits().maxY, 333);
  EXPECT_EQ(mousedrv::ShowCount(), shows);
  uint16_t b, x, y;
  mouse::GetMouseState(b, x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
}

TEST_F(CursorTest, DrawSavesTheBlockAndEraseGivesItBack) {
  Paint(1);
  graph::putpixel(319 - 4, 174, 7);  // a blank of the pattern: stays visible
  mouse::PrepareMouseCursor(15, 0);
  mouse::DrawMouseCursor();
  // imagesize counts both corners, so 100 to 115 is the 16 pixels of the hand; the buffer is 16
  // bytes longer than that image.
  EXPECT_EQ(mouse::CursorBackground.size(), graph::imagesize(100, 100, 115, 115) + 16);
  ExpectHandAt(319, 174, 15, 0, -1);
  EXPECT_EQ(Pixel(319 - 4, 174), 7);
  mouse::EraseMouseCursor();
  EXPECT_EQ(Pixel(319 - 4, 174), 7);
  // With 1 for both outline and fill, this checks that the painted colour is back. Blanks are left
  // out because one of them holds 7.
  ExpectHandAt(319, 174, 1, 1, -1);
}

// The move has to erase at the stored centre, not at the driver's position, or a hand would remain
// there. The two blocks do not overlap, so each can be checked whole.
TEST_F(CursorTest, FirstMoveAfterPrepareGoesFromTheCentreToTheDriverPosition) {
  Paint(1);
  mouse::PrepareMouseCursor(15, 0);
  mouse::DrawMouseCursor();
  mouse::MoveMouseCursor(100, 60);
  ExpectHandAt(100, 60, 15, 0, 1);
  ExpectHandAt(319, 174, 1, 1, 1);  // nothing left at the centre
}

TEST_F(CursorTest, MoveToTheSamePlaceNeitherErasesNorRedraws) {
  Paint(1);
  mouse::PrepareMouseCursor(15, 0);
  mouse::DrawMouseCursor();
  // Either action would destroy this mark: erasing would restore 1 and redrawing would put 15
  // here.
  graph::putpixel(319, 174, 4);  // an outline pixel, overdrawn on purpose
  mouse::MoveMouseCursor(319, 174);
  EXPECT_EQ(Pixel(319, 174), 4);
}

// At the limit the block covers x 619 to 634 and y 333 to 348, inside the 640 by 350 screen. The
// two single pixels are outline points in its last column and last row.
TEST_F(CursorTest, HandAtTheLowerRightLimitIsWhole) {
  Paint(2);
  mouse::PrepareMouseCursor(15, 0);
  mouse::CursorX = graph::getmaxx() - 16;
  mouse::CursorY = graph::getmaxy() - 16;
  mouse::DrawMouseCursor();
  ExpectHandAt(623, 333, 15, 0, 2);
  EXPECT_EQ(Pixel(634, 336), 15);  // getmaxx - 5
  EXPECT_EQ(Pixel(622, 348), 15);  // getmaxy - 1
  mouse::EraseMouseCursor();
  ExpectHandAt(623, 333, 2, 2, 2);
}

TEST_F(CursorTest, ColoursChangeOnlyLaterDraws) {
  Paint(1);
  mouse::PrepareMouseCursor(15, 0);
  mouse::DrawMouseCursor();
  mouse::EraseMouseCursor();
  mouse::PrepareMouseCursor(13, 0);
  // Preparing again stores the colours and the centre but draws nothing, so the screen still shows
  // the paint.
  ExpectHandAt(319, 174, 1, 1, 1);
  mouse::DrawMouseCursor();
  ExpectHandAt(319, 174, 13, 0, 1);
}

TEST(MouseInit, NoDriverMeansNoMouse) {
  machine::Config config;
  config.mouse = false;
  machine::Machine m(config);
  // Declared after the machine, so the binding ends before the machine is destroyed.
  const platform::ScopedBinding bound(m);
  // Starts from the opposite value, so that only InitMouse can have made it false.
  mouse::MousePresent = true;
  mouse::InitMouse();
  EXPECT_FALSE(mouse::MousePresent);
}

}  // namespace
}  // namespace quinta
