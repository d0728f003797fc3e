// The graphics library's own state and drawing surface, shared by its
// files; callers use graph.h.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"

namespace quinta::graph::detail {

// A stroked font registered from a linked image.
struct StrokeFont {
  const uint8_t* image = nullptr;
  uint32_t size = 0;
  int num = 1, den = 1;  // pixels per unit at the native size
  int capTop = -21;      // units, negative: above the baseline
  int descent = 7;
};

// What a mode of a driver is on the machine.
struct ModeInfo {
  uint8_t bios = 0;
  int width = 0, height = 0;
  uint8_t cgaPalette = 1;
};

struct Settings {
  uint16_t colour = 15;
  uint16_t bkColour = 0;
  uint16_t fillPattern = SOLID_FILL;
  uint16_t fillColour = 15;
  uint16_t lineStyle = SOLID_LINE;
  uint16_t linePattern = 0xFFFF;
  uint16_t thickness = NORM_WIDTH;
  int16_t writeMode = COPY_PUT;
  uint16_t font = DEFAULT_FONT;
  uint16_t direction = HORIZ_DIR;
  uint16_t charSize = 1;
  int multX = 1, divX = 1, multY = 1, divY = 1;
  uint16_t hJustify = LEFT_TEXT;
  uint16_t vJustify = TOP_TEXT;
};

struct State {
  bool cgaRegistered = false;
  bool egaVgaRegistered = false;
  std::array<StrokeFont, 11> fonts{};  // by font number; image null: not registered
  int16_t result = grOk;

  bool initialised = false;  // between initgraph and closegraph
  bool inGraphics = false;   // the graphics mode is on (not after restorecrtmode)
  // The machine the mode was set on. Every binding starts the library over,
  // so while the mode is on this is the bound machine.
  machine::Machine* machine = nullptr;
  int16_t driver = 0, mode = 0;
  ModeInfo info;
  uint16_t maxColour = 15;
  uint8_t textMode = 0x03;  // what restorecrtmode goes back to (80 x 25 text)

  Settings set;
};

extern State g;

inline uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Every call of the library costs its fixed part: inline, as most calls are
// a setting or a small shape.
inline void Charge() {
  machine::Machine* bound = g.initialised && g.inGraphics ? g.machine
                            : platform::Bound()           ? &platform::M()
                                                          : nullptr;
  if (bound != nullptr) bound->Charge(machine::Cost::GraphCall);
}

// n bytes of v from p: a few stores for the short runs of small shapes,
// where a call of memset costs more than the run.
inline void FillRow(uint8_t* p, size_t n, uint8_t v) {
  if (n >= 16) {
    std::memset(p, v, n);
    return;
  }
  const uint64_t v8 = 0x0101010101010101ull * v;
  if (n >= 8) {
    std::memcpy(p, &v8, 8);
    std::memcpy(p + n - 8, &v8, 8);
  } else if (n >= 4) {
    const auto v4 = static_cast<uint32_t>(v8);
    std::memcpy(p, &v4, 4);
    std::memcpy(p + n - 4, &v4, 4);
  } else if (n >= 2) {
    const auto v2 = static_cast<uint16_t>(v8);
    std::memcpy(p, &v2, 2);
    std::memcpy(p + n - 2, &v2, 2);
  } else if (n == 1) {
    *p = v;
  }
}

// Where drawing goes: the machine's video memory of the open mode. Invalid
// when graphics is not on or the mode was changed behind the library's back.
struct Surface {
  machine::Machine* m = nullptr;
  uint8_t* planes = nullptr;  // 16-colour modes
  uint8_t* cga = nullptr;     // mode 4: B800:0000
  int w = 0, h = 0;
  uint32_t pixels = 0;  // touched, charged at the end

  explicit operator bool() const { return m != nullptr; }

  uint8_t Get(int x, int y) const {
    if (planes) return planes[static_cast<size_t>(y) * w + x] & 15;
    const uint8_t b = cga[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)];
    return (b >> (6 - 2 * (x & 3))) & 3;
  }

  void Set(int x, int y, uint8_t c) {
    if (planes) {
      planes[static_cast<size_t>(y) * w + x] = c & 15;
    } else {
      uint8_t& b = cga[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)];
      const int shift = 6 - 2 * (x & 3);
      b = static_cast<uint8_t>((b & ~(3 << shift)) | ((c & 3) << shift));
    }
  }

  // One pixel combined with the screen; clipped.
  void Plot(int x, int y, uint8_t c, int op) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    ++pixels;
    const uint8_t mask = planes ? 15 : 3;
    uint8_t v = c & mask;
    switch (op) {
      case XOR_PUT:
        v ^= Get(x, y);
        break;
      case OR_PUT:
        v |= Get(x, y);
        break;
      case AND_PUT:
        v &= Get(x, y);
        break;
      case NOT_PUT:
        v = static_cast<uint8_t>(~v & mask);
        break;
      default:
        break;
    }
    Set(x, y, v);
  }

  void Span(int y, int x0, int x1, uint8_t c, int op) {
    if (y < 0 || y >= h) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    if (x0 > x1) return;
    if (planes) {
      const int n = x1 - x0 + 1;
      CombineRun(planes + static_cast<size_t>(y) * w + x0, n, 1, c, op);
      pixels += static_cast<uint32_t>(n);
      return;
    }
    for (int x = x0; x <= x1; ++x) Plot(x, y, c, op);
  }

  // A byte of the 16-colour planes combined with colour v (0-15) as Plot
  // combines it.
  template <int Op>
  static uint8_t Combine(uint8_t screen, uint8_t v) {
    if constexpr (Op == XOR_PUT) return static_cast<uint8_t>((screen ^ v) & 15);
    if constexpr (Op == OR_PUT) return static_cast<uint8_t>((screen | v) & 15);
    if constexpr (Op == AND_PUT) return static_cast<uint8_t>(screen & v);
    if constexpr (Op == NOT_PUT) return static_cast<uint8_t>(~v & 15);
    return v;
  }

  // n bytes of the 16-colour planes, `step` apart, combined with colour c as
  // Plot does; the caller has clipped them and counts them.
  static void CombineRun(uint8_t* p, int n, ptrdiff_t step, uint8_t c, int op) {
    const uint8_t v = c & 15;
    // A row in a loop of its own: one the compiler widens (a frame's
    // top and bottom, XORed again and again).
    switch (op) {
      case XOR_PUT:
        if (step == 1) {
          for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((p[i] ^ v) & 15);
          return;
        }
        for (int i = 0; i < n; ++i, p += step) *p = static_cast<uint8_t>((*p ^ v) & 15);
        return;
      case OR_PUT:
        if (step == 1) {
          for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((p[i] | v) & 15);
          return;
        }
        for (int i = 0; i < n; ++i, p += step) *p = static_cast<uint8_t>((*p | v) & 15);
        return;
      case AND_PUT:
        for (int i = 0; i < n; ++i, p += step) *p = static_cast<uint8_t>(*p & v);
        return;
      default: {
        const uint8_t put = op == NOT_PUT ? static_cast<uint8_t>(~v & 15) : v;
        if (step == 1) {
          if (n > 0) FillRow(p, static_cast<size_t>(n), put);
        } else {
          for (int i = 0; i < n; ++i, p += step) *p = put;
        }
        return;
      }
    }
  }

  // Charges the pixels drawn and marks the screen changed.
  ~Surface() {
    if (m != nullptr && pixels != 0) {
      m->Charge(machine::Cost::Pixel, pixels);
      m->MarkVideoChanged();
    }
  }
};

// Charges the call and gives the surface to draw on; an empty one (and
// grNoInitGraph) when there is none. Inline: a single pixel is a whole call.
inline Surface Open() {
  Surface s;
  // One look-up of the machine for the charge and the drawing.
  machine::Machine* bound = g.initialised && g.inGraphics ? g.machine
                            : platform::Bound()           ? &platform::M()
                                                          : nullptr;
  if (bound != nullptr) bound->Charge(machine::Cost::GraphCall);
  if (bound == nullptr || !g.initialised || !g.inGraphics) {
    g.result = grNoInitGraph;
    return s;
  }
  machine::Machine& m = *bound;
  if (m.VideoMode() != g.info.bios) return s;
  const int w = g.info.width, h = g.info.height;
  if (g.info.bios == machine::kModeCga4) {
    s.cga = m.Mem(0xB800, 0);
  } else {
    const std::span<uint8_t> planes = m.WritablePlanes();
    if (planes.size() < static_cast<size_t>(w) * h) return s;
    s.planes = planes.data();
  }
  s.m = &m;
  s.w = w;
  s.h = h;
  return s;
}

// The walk of a thin line from (x1, y1) to (x2, y2), both ends included, on
// a screen `w` pixels wide: `put` gets each pixel's offset from the screen's
// start. Returns the pixels walked.
template <class Put>
inline uint32_t WalkThinLine(long x1, long y1, long x2, long y2, ptrdiff_t w, Put&& put) {
  const long ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
  const bool xMajor = ax >= ay;
  // The same end first as DrawLine takes.
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const ptrdiff_t stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? w : -w;
  const ptrdiff_t major = xMajor ? stepX : stepY, minor = xMajor ? stepY : stepX;
  const long dMajor = xMajor ? ax : ay, dMinor = xMajor ? ay : ax;
  ptrdiff_t at = static_cast<ptrdiff_t>(y1) * w + x1;
  long err = dMajor / 2;
  for (long i = 0; i <= dMajor; ++i) {
    put(at);
    at += major;
    err -= dMinor;
    if (err < 0) {
      at += minor;
      err += dMajor;
    }
  }
  return static_cast<uint32_t>(dMajor + 1);
}

// DrawLine's common case, inline for the text strokes: a thin solid line
// copied onto the 16-colour screen, both ends on it. False, and nothing
// drawn, for any other.
inline bool ThinLine(Surface& s, long x1, long y1, long x2, long y2, uint8_t c) {
  if (!s.planes || x1 < 0 || x2 < 0 || y1 < 0 || y2 < 0 || x1 >= s.w || x2 >= s.w || y1 >= s.h ||
      y2 >= s.h)
    return false;
  const uint8_t v = c & 15;
  uint8_t* planes = s.planes;
  s.pixels += WalkThinLine(x1, y1, x2, y2, s.w, [planes, v](ptrdiff_t at) { planes[at] = v; });
  return true;
}

// Forgets the pixels of the stroked glyphs drawn so far (a new program, or
// a test that draws every glyph by its strokes).
void ForgetGlyphs();

// Bresenham from (x1, y1) to (x2, y2), both ends included, each pixel once;
// thick lines add the neighbours across the major axis.
void DrawLine(Surface& s, long x1, long y1, long x2, long y2, uint8_t c, int op, int thickness,
              uint16_t pattern);

// Rounds half up, as the library's pixel arithmetic does: floor(v + 0.5),
// by truncation and a step down below zero, cheaper than std::floor.
inline int RoundPx(double v) {
  const double w = v + 0.5;
  const long t = static_cast<long>(w);
  return static_cast<int>(static_cast<double>(t) > w ? t - 1 : t);
}

}  // namespace quinta::graph::detail
