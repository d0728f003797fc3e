#include "host/window/view.h"

#include <algorithm>
#include <cstring>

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
                     const machine::Machine::MouseHardware& range) {
  // Left of the picture the division must not round towards zero.
  px = std::max(px, picture.x);
  py = std::max(py, picture.y);
  const int x = Map(px, picture.x, picture.w, 640);
  const int y = Map(py, picture.y, picture.h, DriverScreenHeight(mode));
  return {std::clamp(x, range.minX, std::max(range.minX, range.maxX)),
          std::clamp(y, range.minY, std::max(range.minY, range.maxY))};
}

Size StartSize(int scale, int desktopW, int desktopH) {
  if (scale <= 0) {
    scale = 1;
    while (640 * (scale + 1) <= desktopW * 9 / 10 && 480 * (scale + 1) <= desktopH * 9 / 10)
      ++scale;
  }
  return {640 * scale, 480 * scale};
}

bool ScreenWatch::Changed(machine::Machine& m) {
  now_.clear();
  auto add = [this](const void* p, size_t n) {
    const size_t at = now_.size();
    now_.resize(at + n);
    std::memcpy(now_.data() + at, p, n);
  };
  // The video memory is compared where it lies and copied only when it
  // changed: a program waiting for input changes nothing, many times a second.
  const uint8_t* memory = nullptr;
  size_t size = 0;
  const uint8_t mode = m.VideoMode();
  add(&mode, 1);
  add(&m.videoSerial, sizeof m.videoSerial);
  add(m.paletteRegs.data(), m.paletteRegs.size());
  switch (mode) {
    case machine::kModeCga4: {
      add(&m.cgaPalette, 1);
      add(&m.cgaBackground, 1);
      memory = m.Mem(0xB800, 0), size = 0x4000;
      break;
    }
    case machine::kModeEga16:
    case machine::kModeVga16:
      memory = m.planes.data(), size = m.planes.size();
      break;
    case machine::kModeVga256:
      add(m.dac.data(), sizeof m.dac);
      memory = m.Mem(0xA000, 0), size = 320 * 200;
      break;
    default: {
      memory = m.Mem(0xB800, 0), size = 80 * 25 * 2;
      const int cursor[] = {m.cursorCol, m.cursorRow, m.cursorStart, m.cursorEnd, m.blink};
      add(cursor, sizeof cursor);
      // The blink phases are part of the picture, when something blinks.
      const bool cursorShown = (m.cursorStart & 0x20) == 0;
      const uint64_t phases[] = {m.blink ? m.Now() / machine::kTextBlinkUs : 0,
                                 cursorShown ? m.Now() / machine::kCursorBlinkUs : 0};
      add(phases, sizeof phases);
      break;
    }
  }
  const bool memoryChanged =
      size != lastMemory_.size() || std::memcmp(memory, lastMemory_.data(), size) != 0;
  if (memoryChanged) lastMemory_.assign(memory, memory + size);
  const bool changed = memoryChanged || now_ != last_;
  std::swap(now_, last_);
  return changed;
}

}  // namespace quinta::host::window
