// Where the machine's picture goes in the window, and back from window
// pixels to the mouse driver's coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace quinta::host::window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The largest 4:3 rectangle centred in an area, as a monitor showed every
// mode (640 x 350 too): the rest is black bars.
Rect FitPicture(int areaW, int areaH);

struct DriverPoint {
  int x = 0, y = 0;
};
// The mouse driver's screen in a video mode: 640 wide, as tall as the mode
// in the 640-wide graphics modes, 200 in the others (text, 320 x 200).
int DriverScreenHeight(uint8_t mode);
// A point of the area (window pixels) on the driver's screen, held inside
// the range the program allows (its limits clamp, as a real mouse
// stops at them); points in the bars go to the nearest edge.
DriverPoint ToDriver(const Rect& picture, int px, int py, uint8_t mode,
                     const machine::Machine::MouseHardware& range);

// The window's start size for --scale N (0: the largest whole scale of
// 640 x 480 that fits the usable desktop, at least 1).
struct Size {
  int w = 0, h = 0;
};
Size StartSize(int scale, int desktopW, int desktopH);

// Tells whether the screen may have changed since the last call, cheaply:
// compares what Frame() is made of instead of the picture itself.
class ScreenWatch {
 public:
  bool Changed(machine::Machine& m);

 private:
  std::vector<uint8_t> last_;
  std::vector<uint8_t> now_;
  std::vector<uint8_t> lastMemory_;
};

}  // namespace quinta::host::window
