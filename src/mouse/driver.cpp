/*
 * Turns each mouse operation into INT 33h calls on a fresh register set and copies the results
 * out. ResetMouse only reports whether a driver answered; its caller stores that in MousePresent.
 */
#include "mouse/driver.h"

#include "platform/mousedrv/mousedrv.h"

namespace quinta::mouse {

bool MousePresent = false;

void ResetMouse(bool& present, uint16_t& buttons) {
  mousedrv::Regs r;
  r.ax = 0;
  mousedrv::Int33(r);
  present = r.ax != 0;
  buttons = present ? r.bx : 0;
}

void ShowDriverCursor(bool show) {
  mousedrv::Regs r;
  r.ax = show ? 1 : 2;
  mousedrv::Int33(r);
}

void GetMouseState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  mousedrv::Regs r;
  r.ax = 3;
  mousedrv::Int33(r);
  buttons = r.bx;
  x = r.cx;
  y = r.dx;
}

void SetMousePosition(uint16_t x, uint16_t y) {
  mousedrv::Regs r;
  r.ax = 4;
  r.cx = x;
  r.dx = y;
  mousedrv::Int33(r);
}

void SetMouseLimits(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax) {
  ShowDriverCursor(true);
  mousedrv::Regs r;
  r.ax = 7;
  r.cx = xMin;
  r.dx = xMax;
  mousedrv::Int33(r);
  // Drops what the first call left in the registers before the vertical range is loaded.
  r = {};
  r.ax = 8;
  r.cx = yMin;
  r.dx = yMax;
  mousedrv::Int33(r);
  ShowDriverCursor(false);
}

}  // namespace quinta::mouse
