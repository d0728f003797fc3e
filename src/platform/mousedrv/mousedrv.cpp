/*
 * Answers the mouse driver's interrupt calls from the bound machine, which holds the pointer's
 * position and limits. The state kept here is the cursor's show count and the video mode the
 * limits were last set for. Int33 compares that mode with the machine's before it serves a
 * function, so a mode change replaces the limits first.
 */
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

// std::clamp needs min <= max; the swap in functions 7 and 8 keeps that true for the ranges a
// program sets.
void Clamp() {
  auto& m = M();
  const auto& r = m.MouseLimits();
  m.MoveMouse(std::clamp(m.MouseX(), r.minX, r.maxX), std::clamp(m.MouseY(), r.minY, r.maxY));
}

// A mode set gives the driver its default range for the new mode.
void FollowMode() {
  auto& m = M();
  // While the mode stays the same, a range set by the program survives from call to call.
  if (seenMode == m.VideoMode()) return;
  seenMode = m.VideoMode();
  const Range r = DefaultRange(m.VideoMode());
  m.SetMouseLimits({r.minX, r.maxX, r.minY, r.maxY});
}

}  // namespace

Range DefaultRange(uint8_t mode) {
  switch (mode) {
    case machine::kModeEga16:
      return {0, 639, 0, 349};
    case machine::kModeVga16:
      return {0, 639, 0, 479};
    // Other modes get 640 x 200 units whatever their pixel width, so in a mode 320 pixels wide x
    // advances by 2 for each pixel.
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
  // Forgetting the mode forces the default range even when the same mode is set again.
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
  switch (r.ax) {
    case 0x0000: {
      seenMode = -1;
      FollowMode();
      showCount = -1;
      const auto& range = m.MouseLimits();
      // The middle of the range: 0 to 639 gives 320, 0 to 199 gives 100.
      m.MoveMouse((range.minX + range.maxX + 1) / 2, (range.minY + range.maxY + 1) / 2);
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    }
    case 0x0001:
      // Shows stop at 0 but hides add up: after two hides from 0 the count is -2, and two shows
      // are needed.
      if (showCount < 0) ++showCount;
      break;
    case 0x0002:
      --showCount;
      break;
    case 0x0003:
      m.LookAt(machine::Look::Mouse);
      Clamp();
      r.bx = m.ReadButtons() & 0x03;
      r.cx = static_cast<uint16_t>(m.MouseX());
      r.dx = static_cast<uint16_t>(m.MouseY());
      break;
    case 0x0004:
      m.MoveMouse(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      Clamp();
      break;
    case 0x0007:
    case 0x0008: {
      int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
      if (lo > hi) std::swap(lo, hi);
      // Works on a copy, so the other axis goes back unchanged.
      auto range = m.MouseLimits();
      if (r.ax == 0x0007) {
        range.minX = lo;
        range.maxX = hi;
      } else {
        range.minY = lo;
        range.maxY = hi;
      }
      m.SetMouseLimits(range);
      Clamp();
      break;
    }
    default:
      break;
  }
}

}  // namespace quinta::mousedrv
