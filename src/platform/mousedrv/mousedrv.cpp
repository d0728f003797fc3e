#include "platform/mousedrv/mousedrv.h"

#include <algorithm>
#include <utility>

#include "machine/machine.h"
#include "platform/platform.h"

namespace quinta::mousedrv {

using machine::Cost;
using platform::M;

namespace {

int showCount = -1;  // the driver's cursor shows at 0; it is never drawn here
int seenMode = -1;   // the video mode the ranges belong to

void Clamp() {
  auto& h = M().mouse;
  h.x = std::clamp(h.x, h.minX, h.maxX);
  h.y = std::clamp(h.y, h.minY, h.maxY);
}

// A mode set gives the driver its default range for the new mode.
void FollowMode() {
  auto& m = M();
  if (seenMode == m.VideoMode()) return;
  seenMode = m.VideoMode();
  const Range r = DefaultRange(m.VideoMode());
  m.mouse.minX = r.minX;
  m.mouse.maxX = r.maxX;
  m.mouse.minY = r.minY;
  m.mouse.maxY = r.maxY;
}

}  // namespace

Range DefaultRange(uint8_t mode) {
  switch (mode) {
    case machine::kModeEga16:
      return {0, 639, 0, 349};
    case machine::kModeVga16:
      return {0, 639, 0, 479};
    default:
      return {0, 639, 0, 199};
  }
}

int ShowCount() {
  return showCount;
}

void ResetState() {
  showCount = -1;
  seenMode = -1;
  if (platform::Bound()) FollowMode();
}

void VideoModeSet() {
  seenMode = -1;
  FollowMode();
}

void Int33(Regs& r) {
  auto& m = M();
  if (!m.config().mouse) {
    // No driver: the vector leads nowhere and the registers come back as they were.
    if (r.ax == 0) r.bx = 0;
    return;
  }
  m.Charge(Cost::MouseCall);
  FollowMode();
  auto& h = m.mouse;
  switch (r.ax) {
    case 0x0000: {
      seenMode = -1;
      FollowMode();
      showCount = -1;
      h.x = (h.minX + h.maxX + 1) / 2;
      h.y = (h.minY + h.maxY + 1) / 2;
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    }
    case 0x0001:
      if (showCount < 0) ++showCount;
      break;
    case 0x0002:
      --showCount;
      break;
    case 0x0003:
      m.LookAt(machine::Look::Mouse);
      Clamp();
      ++h.reads;
      r.bx = h.buttons & 0x03;
      r.cx = static_cast<uint16_t>(h.x);
      r.dx = static_cast<uint16_t>(h.y);
      break;
    case 0x0004:
      h.x = static_cast<int16_t>(r.cx);
      h.y = static_cast<int16_t>(r.dx);
      Clamp();
      break;
    case 0x0007:
    case 0x0008: {
      int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
      if (lo > hi) std::swap(lo, hi);
      if (r.ax == 0x0007) {
        h.minX = lo;
        h.maxX = hi;
      } else {
        h.minY = lo;
        h.maxY = hi;
      }
      Clamp();
      break;
    }
    default:
      break;
  }
}

}  // namespace quinta::mousedrv
