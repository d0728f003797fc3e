// The mouse driver, INT 33h: functions 0 reset, 1 show, 2 hide, 3 state,
// 4 set position, 7 horizontal range, 8 vertical range.
#pragma once

#include <cstdint>

namespace quinta::mousedrv {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

void Int33(Regs& r);

}  // namespace quinta::mousedrv
