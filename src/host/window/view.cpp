#include "host/window/view.h"

#include <algorithm>

namespace quinta::host::window {

Rect FitPicture(int areaW, int areaH) {
  Rect r;
  if (areaW <= 0 || areaH <= 0) return r;
  if (int64_t{areaW} * 3 >= int64_t{areaH} * 4) {
    r.h = areaH;
    r.w = std::max(1, areaH * 4 / 3);
  } else {
    r.w = areaW;
    r.h = std::max(1, areaW * 3 / 4);
  }
  r.x = (areaW - r.w) / 2;
  r.y = (areaH - r.h) / 2;
  return r;
}

int DriverScreenHeight(uint8_t mode) {
  switch (mode) {
    case machine::kModeEga16:
      return 350;
    case machine::kModeVga16:
      return 480;
    default:
      return 200;
  }
}

namespace {
int Map(int p, int start, int length, int size) {
  if (length <= 0) return 0;
  return static_cast<int>((int64_t{p} - start) * size / length);
}
}  // namespace

DriverPoint ToDriver(const Rect& picture, int px, int py, uint8_t mode,
                     const machine::Machine::MouseRange& range) {
  // Left of the picture the division must not round towards zero.
  px = std::max(px, picture.x);
  py = std::max(py, picture.y);
  const int x = Map(px, picture.x, picture.w, 640);
  const int y = Map(py, picture.y, picture.h, DriverScreenHeight(mode));
  return {std::clamp(x, range.minX, std::max(range.minX, range.maxX)),
          std::clamp(y, range.minY, std::max(range.minY, range.maxY))};
}

Size StartSize(int scale, Size remembered, int desktopW, int desktopH, bool* held) {
  if (held != nullptr) *held = false;
  const bool known = desktopW > 0 && desktopH > 0;
  int fits = 1;
  while (known && 640 * (fits + 1) <= desktopW && 480 * (fits + 1) <= desktopH) ++fits;
  if (scale > 0) {
    if (known && scale > fits) {
      if (held != nullptr) *held = true;
      scale = fits;
    }
    return {640 * scale, 480 * scale};
  }
  if (remembered.w > 0 && remembered.h > 0) {
    Size s = remembered;
    if (known && (s.w > desktopW || s.h > desktopH)) {
      // Shrunk as a whole, so that its shape stays.
      const double k = std::min(double(desktopW) / s.w, double(desktopH) / s.h);
      s.w = std::max(320, static_cast<int>(s.w * k));
      s.h = std::max(240, static_cast<int>(s.h * k));
    }
    return s;
  }
  return {640 * fits, 480 * fits};
}

Rect IntegerPicture(int areaW, int areaH, int w, int h) {
  Rect r;
  if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0) return r;
  // A pixel of the 4:3 picture is this many times as tall as it is wide.
  const double aspect = 3.0 * w / (4.0 * h);
  int kx = std::max(1, areaW / w), ky = 1;
  for (; kx >= 1; --kx) {
    ky = std::max(1, static_cast<int>(kx * aspect + 0.5));
    if (ky * h <= areaH) break;
  }
  if (kx < 1) kx = ky = 1;
  r.w = kx * w;
  r.h = ky * h;
  r.x = (areaW - r.w) / 2;
  r.y = (areaH - r.h) / 2;
  return r;
}

namespace {
// Whether a cell of the text screen has its blink bit set.
bool AnythingBlinks(const machine::Machine& m) {
  if (!m.Blink()) return false;
  const uint8_t* cells = m.Mem(0xB800, 0);
  for (int i = 1; i < 80 * 25 * 2; i += 2)
    if (cells[i] & 0x80) return true;
  return false;
}
bool CursorShown(const machine::Machine& m) {
  return (m.CursorStart() & 0x20) == 0 && m.CursorCol() < 80 && m.CursorRow() < 25;
}
}  // namespace

ScreenWatch::Key ScreenWatch::KeyOf(const machine::Machine& m) {
  Key k;
  k.serial = m.VideoSerial();
  k.mode = m.VideoMode();
  if (k.mode == machine::kModeText) {
    if (AnythingBlinks(m)) k.textPhase = m.Now() / machine::kTextBlinkUs;
    if (CursorShown(m)) k.cursorPhase = m.Now() / machine::kCursorBlinkUs;
  }
  return k;
}

bool ScreenWatch::Changed(const machine::Machine& m) {
  const Key k = KeyOf(m);
  const bool changed = !last_ || !(*last_ == k);
  last_ = k;
  return changed;
}

uint64_t ScreenWatch::NextBlink(const machine::Machine& m) {
  if (m.VideoMode() != machine::kModeText) return UINT64_MAX;
  uint64_t next = UINT64_MAX;
  const uint64_t now = m.Now();
  if (AnythingBlinks(m)) next = (now / machine::kTextBlinkUs + 1) * machine::kTextBlinkUs;
  if (CursorShown(m))
    next = std::min(next, (now / machine::kCursorBlinkUs + 1) * machine::kCursorBlinkUs);
  return next;
}

}  // namespace quinta::host::window
