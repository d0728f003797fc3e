// Pixels, lines, rectangles, bars and ellipses.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/state.h"

namespace quinta::graph {

using namespace detail;

namespace {

// Fill patterns 2-11 (8 rows, bit 7 leftmost); 0 is empty and 1 solid.
constexpr uint8_t kFillPatterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},              // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// A line wholly on the 16-colour screen, walked as DrawLine walks it.
struct PlaneLine {
  uint8_t* planes = nullptr;
  ptrdiff_t at = 0;  // the first point, from the planes' start
  ptrdiff_t major = 0, minor = 0, across = 0;
  long dMajor = 0, dMinor = 0;
  int half = 0;
  uint16_t pattern = 0xFFFF;
  uint8_t v = 0;  // 0-15

  // Returns the pixels written.
  template <int Op>
  uint32_t Draw() {
    uint32_t drawn = 0;
    long err = dMajor / 2;
    for (long i = 0; i <= dMajor; ++i) {
      if (pattern & (0x8000u >> (i & 15))) {
        for (int k = -half; k <= half; ++k) {
          uint8_t& b = planes[at + k * across];
          b = Surface::Combine<Op>(b, v);
        }
        drawn += static_cast<uint32_t>(2 * half + 1);
      }
      at += major;
      err -= dMinor;
      if (err < 0) {
        at += minor;
        err += dMajor;
      }
    }
    return drawn;
  }
};

// Half-widths of the rows of the last small ellipse drawn, by |dy|, and
// of their fill (-1: none); the pixels of the whole ellipse.
constexpr int kDiscRows = 64;
struct DiscRows {
  int ax = -1, ay = -1;
  int half[kDiscRows] = {};
  int inner[kDiscRows] = {};
  uint32_t pixels = 0;
};
DiscRows disc;

}  // namespace

namespace detail {

void DrawLine(Surface& s, long x1, long y1, long x2, long y2, uint8_t c, int op, int thickness,
              uint16_t pattern) {
  if (op == COPY_PUT && thickness < THICK_WIDTH && pattern == 0xFFFF &&
      ThinLine(s, x1, y1, x2, y2, c))
    return;
  const long margin = 2;
  if ((x1 < -margin && x2 < -margin) || (y1 < -margin && y2 < -margin) ||
      (x1 >= s.w + margin && x2 >= s.w + margin) || (y1 >= s.h + margin && y2 >= s.h + margin))
    return;
  // Only text at absurd sizes gets here: cut it down to the screen first.
  const long far = 65536;
  if (std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) > far) {
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x1 + margin), static_cast<double>(s.w + margin - x1),
                         static_cast<double>(y1 + margin), static_cast<double>(s.h + margin - y1)};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
    }
    if (t0 > t1) return;
    const double fx = static_cast<double>(x1), fy = static_cast<double>(y1);
    const long nx1 = std::lround(fx + t0 * dx), ny1 = std::lround(fy + t0 * dy);
    const long nx2 = std::lround(fx + t1 * dx), ny2 = std::lround(fy + t1 * dy);
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  }
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  // Always from the same end, so that a line and its reverse are the same pixels.
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const int half = thickness >= THICK_WIDTH ? 1 : 0;
  const long steps = xMajor ? dx : dy;
  // A line wholly on the 16-colour screen needs no clipping: its pixels go
  // straight into the planes, the same pixels in the same order.
  const long acrossX = xMajor ? 0 : half, acrossY = xMajor ? half : 0;
  if (s.planes && std::min(x1, x2) - acrossX >= 0 && std::min(y1, y2) - acrossY >= 0 &&
      std::max(x1, x2) + acrossX < s.w && std::max(y1, y2) + acrossY < s.h) {
    const ptrdiff_t stepX = sx, stepY = static_cast<ptrdiff_t>(sy) * s.w;
    PlaneLine l;
    l.planes = s.planes;
    l.at = static_cast<ptrdiff_t>(y1) * s.w + x1;
    l.major = xMajor ? stepX : stepY;
    l.minor = xMajor ? stepY : stepX;
    l.across = xMajor ? s.w : 1;
    l.dMajor = xMajor ? dx : dy;
    l.dMinor = xMajor ? dy : dx;
    l.half = half;
    l.pattern = pattern;
    l.v = static_cast<uint8_t>(c & 15);
    uint32_t drawn = 0;
    switch (op) {
      case XOR_PUT:
        drawn = l.Draw<XOR_PUT>();
        break;
      case OR_PUT:
        drawn = l.Draw<OR_PUT>();
        break;
      case AND_PUT:
        drawn = l.Draw<AND_PUT>();
        break;
      case NOT_PUT:
        drawn = l.Draw<NOT_PUT>();
        break;
      default:
        drawn = l.Draw<COPY_PUT>();
        break;
    }
    s.pixels += drawn;
    return;
  }
  long err = (xMajor ? dx : dy) / 2;
  long x = x1, y = y1;
  for (long i = 0; i <= steps; ++i) {
    if ((pattern & (0x8000u >> (i & 15))) && x >= -1 && y >= -1 && x <= s.w && y <= s.h) {
      for (int k = -half; k <= half; ++k) {
        if (xMajor)
          s.Plot(static_cast<int>(x), static_cast<int>(y + k), c, op);
        else
          s.Plot(static_cast<int>(x + k), static_cast<int>(y), c, op);
      }
    }
    if (xMajor) {
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    } else {
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

}  // namespace detail

// --- shapes --------------------------------------------------------------------

void putpixel(int16_t x, int16_t y, uint16_t colour) {
  // Pictures drawn a pixel at a time (the mouse pointer) come here often: on
  // the 16-colour screen, what Open, Plot and the surface's end would do,
  // in the same order, without a surface.
  if (g.initialised && g.inGraphics && g.info.bios != machine::kModeCga4) {
    machine::Machine& m = *g.machine;
    m.Charge(machine::Cost::GraphCall);
    if (m.VideoMode() != g.info.bios) return;
    const std::span<uint8_t> planes = m.WritablePlanes();
    const int w = g.info.width, h = g.info.height;
    if (planes.size() < static_cast<size_t>(w) * h || x < 0 || y < 0 || x >= w || y >= h) return;
    planes[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(colour & 15);
    m.Charge(machine::Cost::Pixel);
    m.MarkVideoChanged();
    return;
  }
  Surface s = Open();
  if (s) s.Plot(x, y, static_cast<uint8_t>(colour), COPY_PUT);
}

void putpixels(int16_t left, int16_t top, int width, int height, std::span<const uint8_t> colours) {
  if (width <= 0 || height <= 0 || colours.size() < static_cast<size_t>(width) * height) return;
  if (!g.initialised || !g.inGraphics || g.info.bios == machine::kModeCga4) {
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const uint8_t v = colours[static_cast<size_t>(r) * width + c];
        if (v != kNoPixel)
          putpixel(static_cast<int16_t>(left + c), static_cast<int16_t>(top + r), v);
      }
    }
    return;
  }
  // The 16-colour screen as putpixel draws it, the charges summed.
  machine::Machine& m = *g.machine;
  const size_t cells = static_cast<size_t>(width) * height;
  uint32_t calls = 0;
  for (size_t i = 0; i < cells; ++i) calls += colours[i] != kNoPixel;
  if (calls == 0) return;
  m.Charge(machine::Cost::GraphCall, calls);
  if (m.VideoMode() != g.info.bios) return;
  const std::span<uint8_t> planes = m.WritablePlanes();
  const int w = g.info.width, h = g.info.height;
  if (planes.size() < static_cast<size_t>(w) * h) return;
  // The columns on the screen, once for every row.
  const int first = std::max(0, -int{left}), last = std::min(width, w - left);
  uint32_t drawn = 0;
  for (int r = 0; r < height && first < last; ++r) {
    const int y = top + r;
    if (y < 0 || y >= h) continue;
    const uint8_t* src = colours.data() + static_cast<size_t>(r) * width;
    uint8_t* row = planes.data() + static_cast<size_t>(y) * w + (left + first);
    // Every pixel of the row written, a hole with what was there: a loop
    // without branches, that the compiler widens.
    const int n = last - first;
    src += first;
    for (int c = 0; c < n; ++c) row[c] = src[c] == kNoPixel ? row[c] : src[c] & 15;
    for (int c = 0; c < n; ++c) drawn += src[c] != kNoPixel;
  }
  m.Charge(machine::Cost::Pixel, drawn);
}

uint16_t getpixel(int16_t x, int16_t y) {
  Surface s = Open();
  if (!s || x < 0 || y < 0 || x >= s.w || y >= s.h) return 0;
  s.m->Charge(machine::Cost::Pixel);  // a read: nothing on the screen changes
  return s.Get(x, y);
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Surface s = Open();
  if (!s) return;
  DrawLine(s, x1, y1, x2, y2, static_cast<uint8_t>(g.set.colour), g.set.writeMode, g.set.thickness,
           g.set.linePattern);
}

void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Surface s = Open();
  if (!s) return;
  int l = std::min(left, right), r = std::max(left, right);
  int t = std::min(top, bottom), b = std::max(top, bottom);
  const uint8_t c = static_cast<uint8_t>(g.set.colour);
  const int op = g.set.writeMode;
  if (g.set.linePattern != 0xFFFF) {
    // Patterned sides; the corners belong to the top and bottom sides.
    const uint16_t p = g.set.linePattern;
    DrawLine(s, l, t, r, t, c, op, g.set.thickness, p);
    if (b != t) DrawLine(s, l, b, r, b, c, op, g.set.thickness, p);
    if (b - t > 1) {
      DrawLine(s, l, t + 1, l, b - 1, c, op, g.set.thickness, p);
      if (r != l) DrawLine(s, r, t + 1, r, b - 1, c, op, g.set.thickness, p);
    }
    return;
  }
  // Solid: every pixel of the outline band once, so XOR twice leaves nothing.
  const int h = g.set.thickness >= THICK_WIDTH ? 1 : 0;
  const int y0 = std::max(t - h, 0), y1 = std::min(b + h, s.h - 1);
  const bool hollow = l + h < r - h - 1;
  if (hollow && s.planes) {
    // The top and bottom bands by rows; the sides, which share no pixel
    // with them or each other, a column at a time.
    for (int y = y0; y <= y1; ++y) {
      if (y <= t + h || y >= b - h) s.Span(y, l - h, r + h, c, op);
    }
    const int m0 = std::max(t + h + 1, y0), m1 = std::min(b - h - 1, y1);
    if (m0 > m1) return;
    for (const int side : {l, r}) {
      const int x0 = std::max(side - h, 0), x1 = std::min(side + h, s.w - 1);
      for (int x = x0; x <= x1; ++x) {
        Surface::CombineRun(s.planes + static_cast<size_t>(m0) * s.w + x, m1 - m0 + 1, s.w, c, op);
        s.pixels += static_cast<uint32_t>(m1 - m0 + 1);
      }
    }
    return;
  }
  for (int y = y0; y <= y1; ++y) {
    if (y <= t + h || y >= b - h || !hollow) {
      s.Span(y, l - h, r + h, c, op);
    } else {
      s.Span(y, l - h, l + h, c, op);
      s.Span(y, r - h, r + h, c, op);
    }
  }
}

void bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Surface s = Open();
  if (!s) return;
  const int l = std::max<int>(std::min(left, right), 0);
  const int r = std::min<int>(std::max(left, right), s.w - 1);
  const int t = std::max<int>(std::min(top, bottom), 0);
  const int b = std::min<int>(std::max(top, bottom), s.h - 1);
  const uint16_t pattern = g.set.fillPattern;
  const uint8_t c = static_cast<uint8_t>(g.set.fillColour);
  if (s.planes && (pattern == SOLID_FILL || pattern == EMPTY_FILL)) {
    if (t > b) return;
    // Each row as Span takes it: ends in either order, then clipped (a bar
    // wholly beside the screen leaves its nearest column).
    const int x0 = std::max(std::min(l, r), 0), x1 = std::min(std::max(l, r), s.w - 1);
    if (x0 > x1) return;
    const uint8_t v = pattern == SOLID_FILL ? static_cast<uint8_t>(c & 15) : 0;
    const size_t n = static_cast<size_t>(x1 - x0 + 1);
    for (int y = t; y <= b; ++y) FillRow(s.planes + static_cast<size_t>(y) * s.w + x0, n, v);
    s.pixels += static_cast<uint32_t>(n * static_cast<size_t>(b - t + 1));
    return;
  }
  for (int y = t; y <= b; ++y) {
    if (pattern == SOLID_FILL || pattern == EMPTY_FILL) {
      s.Span(y, l, r, pattern == SOLID_FILL ? c : 0, COPY_PUT);
      continue;
    }
    const uint8_t bits = kFillPatterns[pattern][y & 7];
    for (int x = l; x <= r; ++x) s.Plot(x, y, (bits & (0x80 >> (x & 7))) ? c : 0, COPY_PUT);
  }
}

void fillellipse(int16_t x, int16_t y, int16_t rx, int16_t ry) {
  Surface s = Open();
  if (!s) return;
  const int ax = std::abs(int{rx}), ay = std::abs(int{ry});
  // Half-width of row dy; the extra half row keeps the top and bottom rows
  // from shrinking to a point.
  auto half = [ax, ay](int dy) -> int {
    if (dy < -ay || dy > ay) return -1;
    const double f = static_cast<double>(dy) / (ay + 0.5);
    return static_cast<int>(RoundPx(ax * std::sqrt(std::max(0.0, 1.0 - f * f))));
  };
  // The same small discs come again and again (tokens, rings): keep the
  // half-widths of the last one.
  if (ay < kDiscRows && (ax != disc.ax || ay != disc.ay)) {
    disc.ax = ax;
    disc.ay = ay;
    for (int dy = 0; dy <= ay; ++dy) disc.half[dy] = half(dy);
    disc.pixels = 0;
    for (int dy = 0; dy <= ay; ++dy) {
      // As the rows below work it out, from the rows either side.
      const int w = disc.half[dy], above = half(dy - 1), below = half(dy + 1);
      disc.inner[dy] = std::max(std::min({w - 1, above, below}), -1);
      disc.pixels += static_cast<uint32_t>((dy == 0 ? 1 : 2) * (2 * w + 1));
    }
  }
  auto halfOf = [&half, ay](int dy) -> int {
    if (ay >= kDiscRows) return half(dy);
    if (dy < -ay || dy > ay) return -1;
    return disc.half[dy < 0 ? -dy : dy];
  };
  const uint8_t fill = g.set.fillPattern == EMPTY_FILL ? 0 : static_cast<uint8_t>(g.set.fillColour);
  const uint8_t outline = static_cast<uint8_t>(g.set.colour);
  const int dyFirst = std::max(-ay, -y), dyLast = std::min(ay, s.h - 1 - y);
  // A solid or empty ellipse wholly across the 16-colour screen is written
  // straight into the planes, row by row.
  const bool inside = s.planes && g.set.fillPattern <= SOLID_FILL && x - ax >= 0 && x + ax < s.w;
  if (inside && ay < kDiscRows && dyFirst == -ay && dyLast == ay) {
    // A whole small disc: its rows as worked out when it was first drawn.
    const uint8_t in = fill & 15, out = outline & 15;
    uint8_t* p = s.planes + static_cast<size_t>(y - ay) * s.w + x;
    for (int dy = -ay; dy <= ay; ++dy, p += s.w) {
      const int a = dy < 0 ? -dy : dy, inner = disc.inner[a], rowHalf = disc.half[a];
      if (inner >= 0) FillRow(p - inner, static_cast<size_t>(2 * inner + 1), in);
      // The outline at each end (one run through the middle when unfilled).
      if (rowHalf > inner) {
        const auto n = static_cast<size_t>(rowHalf - inner);
        FillRow(p + inner + 1, n, out);
        FillRow(p - rowHalf, n, out);
      }
    }
    s.pixels += disc.pixels;
    return;
  }
  // Each row's half-width is needed for three rows: work it out once.
  int above = halfOf(dyFirst - 1), w = halfOf(dyFirst);
  for (int dy = dyFirst; dy <= dyLast; ++dy) {
    const int below = halfOf(dy + 1);
    // Inside: pixels whose four neighbours are all in the ellipse.
    const int inner = std::min({w - 1, above, below});
    const int row = y + dy;
    above = w;
    const int rowHalf = std::exchange(w, below);
    if (inside) {
      // The fill in one run, then the outline's few pixels at each end.
      uint8_t* p = s.planes + static_cast<size_t>(row) * s.w + x;
      const int in = std::max(inner, -1);
      if (in >= 0) FillRow(p - in, static_cast<size_t>(2 * in + 1), fill & 15);
      for (int i = in + 1; i <= rowHalf; ++i) {
        p[i] = static_cast<uint8_t>(outline & 15);
        p[-i] = static_cast<uint8_t>(outline & 15);
      }
      s.pixels += static_cast<uint32_t>(2 * rowHalf + 1);
      continue;
    }
    if (inner < 0) {
      s.Span(row, x - rowHalf, x + rowHalf, outline, COPY_PUT);
      continue;
    }
    s.Span(row, x - rowHalf, x - inner - 1, outline, COPY_PUT);
    s.Span(row, x + inner + 1, x + rowHalf, outline, COPY_PUT);
    if (g.set.fillPattern <= SOLID_FILL) {
      s.Span(row, x - inner, x + inner, fill, COPY_PUT);
    } else {
      const uint8_t bits = kFillPatterns[g.set.fillPattern][row & 7];
      for (int px = x - inner; px <= x + inner; ++px)
        s.Plot(px, row, (bits & (0x80 >> (px & 7))) ? fill : 0, COPY_PUT);
    }
  }
}

}  // namespace quinta::graph
