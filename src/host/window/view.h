// Where the machine's picture goes in the window, and back from window
// pixels to the mouse driver's coordinates.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/machine.h"

namespace quinta::host::window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The largest 4:3 rectangle centred in an area, as a monitor showed every
// mode (640 x 350 too): the rest is black bars.
Rect FitPicture(int areaW, int areaH);
// Whole pixels: every pixel of a mode's w x h picture becomes the same block
// of kx x ky area pixels, the block as near 4:3 for the picture as whole
// numbers allow, the largest that fits (at least 1 x 1), centred. Where no
// block that fits gives a picture within an eighth of 4:3, the picture of
// FitPicture.
Rect IntegerPicture(int areaW, int areaH, int w, int h);

// The machine's picture as the player sees it, 4:3 with square pixels:
// 640 x 350 and 320 x 200 become 640 x 480, text mode's 720 x 400 becomes
// 720 x 540; each pixel repeated whole (nearest), as the window draws it.
util::RgbPicture AsSeen(const util::RgbPicture& p);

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
                     const machine::Machine::MouseRange& range);

// The window's start size: N times 640 x 480 for --scale N, held to the
// largest that fits the usable desktop with the window's frame (`held` says
// so), or with no scale the remembered size (held inside the desktop) or
// else the default size. A desktop of 0 x 0 is not known.
struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
// What the window manager draws around the window.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// The largest of 640 x 480 and the 4:3 steps of 320 x 240 above it whose
// window and frame fit the usable desktop (640 x 480 at the least).
Size DefaultSize(Size usable, Frame frame);
Size StartSize(int scale, Size remembered, Size usable, Frame frame, bool* held = nullptr);

// Tells whether the screen may have changed since the last call from the
// marks the machine keeps (its video serial), and in text mode from the
// blink phases of what blinks: nothing of the screen is copied.
class ScreenWatch {
 public:
  bool Changed(const machine::Machine& m);
  // The same answer, without taking the screen as seen.
  bool Differs(const machine::Machine& m) const { return !last_ || !(*last_ == KeyOf(m)); }
  // Machine time at which the text mode's blinking next changes the
  // picture, or UINT64_MAX when nothing blinks.
  static uint64_t NextBlink(const machine::Machine& m);

 private:
  struct Key {
    uint64_t serial = 0;
    uint8_t mode = 0;
    uint64_t textPhase = 0, cursorPhase = 0;
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(const machine::Machine& m);
  std::optional<Key> last_;
};

}  // namespace quinta::host::window
