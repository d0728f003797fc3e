/*
 * Calls the mouse driver through its registers and compares the answers with the machine's own
 * view of the mouse. Call puts the function number in AX and the arguments in CX and DX, raises
 * the interrupt and returns the registers as the driver left them. The show count and the ranges
 * last from one call to the next, so the order of calls within a test matters.
 */
#include "platform/mousedrv/mousedrv.h"

#include "fixture.h"
#include "platform/bios/bios.h"

namespace quinta::testing {
namespace {

using mousedrv::Regs;

Regs Call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax, r.cx = cx, r.dx = dx;
  mousedrv::Int33(r);
  return r;
}

class MouseDriverTest : public PlatformTest {};

TEST_F(MouseDriverTest, ResetWithAndWithoutMouse) {
  Regs r = Call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  r = Call(3);
  // The reset puts the pointer in the middle of the default range, 640 by 200.
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 100);
  EXPECT_EQ(M().ButtonReads(), 1u);

  Boot([](machine::Config& c) { c.mouse = false; });
  r = Call(0);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0);
  // Filled by hand because Call cannot set BX, and untouched registers show only if they held
  // something beforehand.
  Regs s;
  s.ax = 3, s.bx = 7, s.cx = 8, s.dx = 9;
  mousedrv::Int33(s);
  EXPECT_EQ(s.bx, 7) << "no driver: the registers come back unchanged";
  EXPECT_EQ(s.cx, 8);
  EXPECT_EQ(M().ButtonReads(), 0u);
}

TEST_F(MouseDriverTest, ShowCount) {
  Call(0);
  EXPECT_EQ(mousedrv::ShowCount(), -1);
  Call(1);
  Call(1);  // never above 0
  EXPECT_EQ(mousedrv::ShowCount(), 0);
  Call(2);
  // The count is 0 after the two shows, so two hides give -2. A second show that had counted would
  // have left -1.
  Call(2);
  EXPECT_EQ(mousedrv::ShowCount(), -2);
  Call(0);
  EXPECT_EQ(mousedrv::ShowCount(), -1);
}

TEST_F(MouseDriverTest, RangesClampPositionAndReachTheHardware) {
  Call(0);
  Call(7, 623, 8);  // reversed: swapped
  Call(8, 4, 333);
  EXPECT_EQ(M().MouseLimits().minX, 8);
  EXPECT_EQ(M().MouseLimits().maxX, 623);
  EXPECT_EQ(M().MouseLimits().maxY, 333);
  struct Case {
    int hostX, hostY;
    uint16_t x, y;
  };
  const Case cases[] = {
      {300, 200, 300, 200}, {0, 0, 8, 4}, {700, 900, 623, 333}, {-5, 333, 8, 333}};
  for (const auto& c : cases) {
    M().MoveMouse(c.hostX, c.hostY);
    M().PressButtons(1);
    const Regs r = Call(3);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, c.x) << c.hostX;
    EXPECT_EQ(r.dx, c.y) << c.hostY;
  }
  // A position set by the program is clamped as well: 1000 becomes 333.
  Call(4, 99, 1000);
  EXPECT_EQ(M().MouseX(), 99);
  EXPECT_EQ(M().MouseY(), 333);
  Call(7, 200, 300);  // a narrower range pulls the position in
  EXPECT_EQ(M().MouseX(), 200);
}

TEST_F(MouseDriverTest, ModeSetGivesTheModesDefaultRange) {
  struct Case {
    uint8_t mode;
    int maxY;
  };
  const Case cases[] = {{0x03, 199}, {0x10, 349}, {0x12, 479}, {0x04, 199}, {0x13, 199}};
  for (const auto& c : cases) {
    // Narrows the range first, so that the default found afterwards must come from the mode set.
    Call(7, 10, 20);
    bios::Regs r;
    r.ax = c.mode;
    bios::Int10(r);
    EXPECT_EQ(M().MouseLimits().maxY, c.maxY) << int{c.mode};
    EXPECT_EQ(M().MouseLimits().minX, 0);
    EXPECT_EQ(M().MouseLimits().maxX, 639);
  }
  // A mode set that bypasses the BIOS is noticed at the next driver call.
  Call(8, 0, 10);
  // The vertical range still ends at 10 here. The read must take up the new mode's range before it
  // clamps, or 340 would come back as 10.
  M().SetVideoMode(0x10);
  M().MoveMouse(M().MouseX(), 340);
  EXPECT_EQ(Call(3).dx, 340);
  EXPECT_EQ(M().MouseLimits().maxY, 349);
  Call(0);
  EXPECT_EQ(Call(3).cx, 320);
  EXPECT_EQ(Call(3).dx, 175);
}

TEST_F(MouseDriverTest, ReadsLookAtTheMouse) {
  host.onLook = [](machine::Machine& mm, machine::Look look) {
    // The mouse moves only when the driver looks at it, so 42 is returned only if the look comes
    // before the position is taken.
    if (look == machine::Look::Mouse) mm.MoveMouse(42, mm.MouseY());
  };
  M().SetHost(&host);
  const uint64_t t = M().Now();
  EXPECT_EQ(Call(3).cx, 42);
  EXPECT_EQ(host.Looks(machine::Look::Mouse), 1);
  EXPECT_GT(M().Now(), t);
  M().SetHost(nullptr);
}

}  // namespace
}  // namespace quinta::testing
