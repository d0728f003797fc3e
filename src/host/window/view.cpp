#include "host/window/view.h"

#include <algorithm>
#include <cmath>

namespace quinta::host::window {

Rect FitPicture(int areaW, int areaH) {
  Rect r;
  if (areaW <= 0 || areaH <= 0) return r;
  // Compares the shapes by cross products, in 64 bits against overflow. An area of 1920 x 1080 is
  // wider than 4:3 and gives 1440 x 1080 at x = 240; 800 x 800 gives 800 x 600 at y = 100.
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

util::RgbPicture AsSeen(const util::RgbPicture& p) {
  if (p.width <= 0 || p.height <= 0 ||
      p.rgb.size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3)
    return p;
  util::RgbPicture out;
  out.width = p.width < 640 ? 640 : p.width;
  out.height = out.width * 3 / 4;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  for (int y = 0; y < out.height; ++y) {
    const int sy = static_cast<int>(int64_t{y} * p.height / out.height);
    uint8_t* to = out.rgb.data() + static_cast<size_t>(y) * out.width * 3;
    const uint8_t* from = p.rgb.data() + static_cast<size_t>(sy) * p.width * 3;
    for (int x = 0; x < out.width; ++x) {
      const size_t sx = static_cast<size_t>(int64_t{x} * p.width / out.width) * 3;
      to[x * 3] = from[sx];
      to[x * 3 + 1] = from[sx + 1];
      to[x * 3 + 2] = from[sx + 2];
    }
  }
  return out;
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
  // The width is 640 in every mode; only the height depends on it. With the picture at x = 240 and
  // 1440 wide, px = 960 gives 720 * 640 / 1440 = 320.
  const int x = Map(px, picture.x, picture.w, 640);
  const int y = Map(py, picture.y, picture.h, DriverScreenHeight(mode));
  // std::clamp needs ordered bounds, so a range whose maximum lies below its minimum collapses to
  // the minimum. Points right of or below the picture are held here too.
  return {std::clamp(x, range.minX, std::max(range.minX, range.maxX)),
          std::clamp(y, range.minY, std::max(range.minY, range.maxY))};
}

Size DefaultSize(Size usable, Frame frame) {
  const int w = usable.w - frame.left - frame.right, h = usable.h - frame.top - frame.bottom;
  // 640 x 480, then 4:3 steps of 320 x 240: 960 x 720 fits many a laptop
  // where 1280 x 960 does not.
  int steps = 2;
  while (320 * (steps + 1) <= w && 240 * (steps + 1) <= h) ++steps;
  return {320 * steps, 240 * steps};
}

// An explicit scale comes before the remembered size, and that before the default. When the usable
// area is unknown, nothing is cut down to fit. With room for 1920 x 1040, scale 4 is held to 2,
// giving 1280 x 960.
Size StartSize(int scale, Size remembered, Size usable, Frame frame, bool* held) {
  if (held != nullptr) *held = false;
  const bool known = usable.w > 0 && usable.h > 0;
  const Size room{usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom};
  if (scale > 0) {
    int fits = 1;
    while (known && 640 * (fits + 1) <= room.w && 480 * (fits + 1) <= room.h) ++fits;
    if (known && scale > fits) {
      if (held != nullptr) *held = true;
      scale = fits;
    }
    return {640 * scale, 480 * scale};
  }
  if (remembered.w > 0 && remembered.h > 0) {
    Size s = remembered;
    if (known && (s.w > room.w || s.h > room.h)) {
      // Shrunk as a whole, so that its shape stays.
      const double k = std::min(double(room.w) / s.w, double(room.h) / s.h);
      s.w = std::max(320, static_cast<int>(s.w * k));
      s.h = std::max(240, static_cast<int>(s.h * k));
    }
    return s;
  }
  return known ? DefaultSize(usable, frame) : Size{640, 480};
}

Rect IntegerPicture(int areaW, int areaH, int w, int h) {
  Rect r;
  if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0) return r;
  // A pixel of the 4:3 picture is this many times as tall as it is wide.
  const double aspect = 3.0 * w / (4.0 * h);
  // For each block width the height nearest to 4:3 that fits; of those the
  // shape nearest to 4:3, and of shapes about as near, the largest.
  const int maxKy = std::max(1, areaH / h);
  int bestKx = 1, bestKy = 1;
  double bestMiss = 1e9;
  for (int kx = 1; kx <= std::max(1, areaW / w); ++kx) {
    const int ky = std::clamp(static_cast<int>(std::lround(kx * aspect)), 1, maxKy);
    const double miss = std::fabs(std::log(ky / (kx * aspect)));
    if (miss < bestMiss - 0.02 || (miss < bestMiss + 0.02 && kx * ky > bestKx * bestKy)) {
      bestMiss = std::min(miss, bestMiss);
      bestKx = kx;
      bestKy = ky;
    }
  }
  // A picture further than an eighth from 4:3 (640 x 350 at 2 x 2 is
  // 1.83:1) squashes the game: the picture's shape wins over whole blocks.
  if (bestMiss > std::log(1.125)) return FitPicture(areaW, areaH);
  r.w = bestKx * w;
  r.h = bestKy * h;
  r.x = (areaW - r.w) / 2;
  r.y = (areaH - r.h) / 2;
  return r;
}

namespace {
// Whether a cell of the text screen has its blink bit set.
bool AnythingBlinks(const machine::Machine& m) {
  if (!m.Blink()) return false;
  const uint8_t* cells = m.Mem(0xB800, 0);
  // Each cell is a character byte followed by its attribute byte, so the odd offsets hold the
  // attributes.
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
    // The phase goes up by one each blink period. It enters the key only when something visible
    // blinks, so a still screen keeps the same key as time passes.
    if (AnythingBlinks(m)) k.textPhase = m.Now() / machine::kTextBlinkUs;
    if (CursorShown(m)) k.cursorPhase = m.Now() / machine::kCursorBlinkUs;
  }
  return k;
}

// True on the first call. Each call stores the new key, so a change is reported once.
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
  // The first period boundary strictly after now: exactly on a boundary, it gives the following
  // one.
  if (AnythingBlinks(m)) next = (now / machine::kTextBlinkUs + 1) * machine::kTextBlinkUs;
  if (CursorShown(m))
    next = std::min(next, (now / machine::kCursorBlinkUs + 1) * machine::kCursorBlinkUs);
  return next;
}

}  // namespace quinta::host::window
