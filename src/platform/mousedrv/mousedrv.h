// The mouse driver, INT 33h: functions 0 reset, 1 show, 2 hide, 3 state,
// 4 set position, 7 horizontal range, 8 vertical range.
#pragma once

#include <cstdint>

namespace quinta::mousedrv {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

void Int33(Regs& r);

struct Range {
  int minX, maxX, minY, maxY;
};
// The range the driver takes after a mode set or a reset.
Range DefaultRange(uint8_t mode);
// Show count of the driver's own cursor (shown at 0; starts at -1).
int ShowCount();
// Called by the BIOS mode set: the ranges go back to the mode's defaults.
void VideoModeSet();
// Start state for the bound machine (done by platform::Bind).
void ResetState();

}  // namespace quinta::mousedrv
