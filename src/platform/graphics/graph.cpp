/*
 * Draws lines, shapes, text and image blocks straight into the machine's video memory, guided by
 * one file-wide state `g`. A driver has to be registered before initgraph, which looks up a BIOS
 * mode, enters it and resets the settings. Setters then change `g.set`, and a drawing call asks
 * Open for a Surface, which is empty when there is nothing to draw on. Pixels are clipped in Plot
 * and Span, and the Surface charges for them when it goes out of scope. Errors wait in `g.result`
 * until graphresult takes them.
 */
#include "platform/graphics/graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "platform/graphics/fonts.h"
#include "platform/platform.h"

namespace quinta::graph {

namespace {

using machine::Cost;

// EGA colour values of the 16 colours, the palette every mode starts with.
constexpr std::array<uint8_t, 16> kEgaPalette = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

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

// Line styles 0-3 as 16-pixel masks; 4 takes the caller's pattern.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// A stroked font registered from a linked image.
struct StrokeFont {
  // Points into the linked image itself, which is not copied and has to stay in place while the
  // font is registered.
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
  // Matters only when `bios` is the four-colour mode; EnterMode ignores it otherwise.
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
  // Used by line and rectangle; the other shapes and text overwrite, and putimage takes its own
  // operation.
  int16_t writeMode = COPY_PUT;
  uint16_t font = DEFAULT_FONT;
  uint16_t direction = HORIZ_DIR;
  uint16_t charSize = 1;
  // Apply to stroked fonts, and only while `charSize` is USER_CHAR_SIZE.
  int multX = 1, divX = 1, multY = 1, divY = 1;
  uint16_t hJustify = LEFT_TEXT;
  uint16_t vJustify = TOP_TEXT;
};

struct State {
  bool cgaRegistered = false;
  bool egaVgaRegistered = false;
  std::array<StrokeFont, 11> fonts{};  // by font number; image null: not registered
  // Holds the latest error until graphresult reads it; most successful calls leave it alone.
  int16_t result = grOk;

  bool initialised = false;  // between initgraph and closegraph
  bool inGraphics = false;   // the graphics mode is on (not after restorecrtmode)
  int16_t driver = 0, mode = 0;
  // Width and height are 0 until the first initgraph and keep their last values after closegraph.
  ModeInfo info;
  uint16_t maxColour = 15;
  uint8_t textMode = machine::kModeText;  // what restorecrtmode goes back to

  Settings set;
};

State g;

uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Rd32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The header of one of our linked images, or false.
bool ImageHeader(const uint8_t* image, char kind, const char* name, uint32_t& size) {
  // Reads the header without knowing how many bytes there are, so callers pass only the images
  // linked into the program.
  if (image[0] != 'Q' || image[1] != 'G' || image[2] != 'X' || image[3] != 0x1A) return false;
  if (image[4] != static_cast<uint8_t>(kind) || image[5] != 1) return false;
  char stored[9] = {};
  // Eight bytes go into nine zeroed ones, so a name that fills the whole field still ends in a NUL
  // for strcmp.
  std::memcpy(stored, image + 6, 8);
  if (std::strcmp(stored, name) != 0) return false;
  size = Rd32(image + 16);
  return size >= detail::kImageHeader;
}

// Checks every glyph record of a font image against its size.
bool ParseFont(const uint8_t* image, const char* name, StrokeFont& font) {
  uint32_t size = 0;
  if (!ImageHeader(image, 'F', name, size)) return false;
  // 512 bytes are the 256 offsets of two bytes each; past this check the whole table can be read.
  if (size < detail::kFontTable + 512) return false;
  const uint8_t* body = image + detail::kImageHeader;
  if (body[0] == 0 || body[1] == 0) return false;
  for (int code = 0; code < 256; ++code) {
    const uint32_t off = Rd16(image + detail::kFontTable + 2 * code);
    if (off == 0) continue;
    // The first test makes sure that the point count can be read before the second uses it. A
    // record at 600 with 10 points needs 600 + 2 + 20 = 622 bytes.
    if (off + 2 > size || off + 2 + 2u * image[off + 1] > size) return false;
  }
  // The font is filled in only after its glyph records have passed, which lets Glyph, Advance and
  // outtextxy read them without further checks.
  font.image = image;
  font.size = size;
  font.num = body[0];
  font.den = body[1];
  // Stored as a signed byte: EBh is -21, a capital top 21 units above the baseline.
  font.capTop = static_cast<int8_t>(body[2]);
  font.descent = static_cast<int8_t>(body[3]);
  return true;
}

// Modes each driver offers on this machine; false when it has no such mode.
bool LookUpMode(int16_t driver, int16_t mode, ModeInfo& info) {
  switch (driver) {
    case CGA:
      // Every CGA mode is the 320 x 200 four-colour one; the machine has no
      // 640 x 200 mode, so the last mode takes palette 1 too.
      if (mode < 0 || mode > 4) return false;
      info = {machine::kModeCga4, 320, 200, static_cast<uint8_t>(mode == 4 ? 1 : mode & 1)};
      return true;
    case EGA:
      if (mode != EGAHI) return false;
      info = {machine::kModeEga16, 640, 350, 1};
      return true;
    case VGA:
      if (mode == VGAMED) {
        info = {machine::kModeEga16, 640, 350, 1};
        return true;
      }
      if (mode == VGAHI) {
        info = {machine::kModeVga16, 640, 480, 1};
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool DriverRegistered(int16_t driver) {
  if (driver == CGA) return g.cgaRegistered;
  // One linked image serves both drivers, so registering it opens either.
  if (driver == EGA || driver == VGA) return g.egaVgaRegistered;
  return false;
}

// Every call of the library costs its fixed part.
void Charge() {
  // Registering and the setters also work before a machine is bound; they just cost nothing then.
  if (platform::Bound()) platform::M().Charge(Cost::GraphCall);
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

  // The coordinates are not checked here. In mode 4 odd rows lie 2000h bytes after even ones, with
  // 80 bytes a row and four pixels a byte, the leftmost in the top bits: (5, 3) is at 2000h + 80 +
  // 1 = 2051h, shifted by 4.
  uint8_t Get(int x, int y) const {
    if (planes) return planes[static_cast<size_t>(y) * w + x] & 15;
    const uint8_t b = cga[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)];
    return (b >> (6 - 2 * (x & 3))) & 3;
  }

  // Clipping is left to Plot. A four-colour write changes two bits and keeps the other three
  // pixels of the byte.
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
    // Counted after clipping, so pixels off the screen are not charged.
    ++pixels;
    const uint8_t mask = planes ? 15 : 3;
    // Cut to the mode's depth before it is combined: colour 6 becomes 2 in the four-colour mode.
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

  // Both ends are included and may come in either order.
  void Span(int y, int x0, int x1, uint8_t c, int op) {
    if (y < 0 || y >= h) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    // A span wholly beyond one side ends up reversed by the clipping: 700 to 710 on a 640-pixel
    // row becomes 700 to 639.
    if (x0 > x1) return;
    // With one byte per pixel, a plain overwrite can fill the row at once; the pixels are counted
    // here because Plot is passed by.
    if (planes && op == COPY_PUT) {
      std::memset(planes + static_cast<size_t>(y) * w + x0, c & 15,
                  static_cast<size_t>(x1 - x0 + 1));
      pixels += static_cast<uint32_t>(x1 - x0 + 1);
      return;
    }
    for (int x = x0; x <= x1; ++x) Plot(x, y, c, op);
  }

  // Settles the whole drawing at once. Open hands the surface out before a pixel is touched, so a
  // copy made on return would charge nothing.
  ~Surface() {
    if (!m) return;
    if (pixels) {
      m->Charge(Cost::Pixel, pixels);
      m->MarkVideoChanged();
    }
  }
};

// Charges the call and gives the surface to draw on; an empty one (and
// grNoInitGraph) when there is none.
Surface Open() {
  Surface s;
  Charge();
  if (!platform::Bound() || !g.initialised || !g.inGraphics) {
    g.result = grNoInitGraph;
    return s;
  }
  machine::Machine& m = platform::M();
  if (m.VideoMode() != g.info.bios) return s;
  const int w = g.info.width, h = g.info.height;
  if (g.info.bios == machine::kModeCga4) {
    s.cga = m.Mem(0xB800, 0);
  } else {
    const std::span<uint8_t> planes = m.WritablePlanes();
    if (planes.size() < static_cast<size_t>(w) * h) return s;
    s.planes = planes.data();
  }
  // Set last: the returns above leave `m` null, and such a surface tests as false and charges no
  // pixels.
  s.m = &m;
  s.w = w;
  s.h = h;
  return s;
}

// Relies on `g.maxColour` already being that of the new mode. Font, justification, line and fill
// styles go back to their defaults too.
void ResetSettings() {
  g.set = Settings{};
  g.set.colour = g.maxColour;
  g.set.fillColour = g.maxColour;
}

// Sets the BIOS mode of the chosen driver and mode; the screen is cleared.
void EnterMode() {
  machine::Machine& m = platform::M();
  m.SetVideoMode(g.info.bios);
  // Has to come before ResetSettings, which starts the drawing colours at this value.
  g.maxColour = g.info.bios == machine::kModeCga4 ? 3 : 15;
  if (g.info.bios == machine::kModeCga4) {
    m.SetCgaPalette(g.info.cgaPalette);
    m.SetCgaBackground(0);
  } else {
    for (int i = 0; i < 16; ++i) m.SetPaletteRegister(i, kEgaPalette[static_cast<size_t>(i)]);
  }
  g.inGraphics = true;
  ResetSettings();
}

// --- lines ---------------------------------------------------------------------

// Bresenham from (x1, y1) to (x2, y2), both ends included, each pixel once;
// thick lines add the neighbours across the major axis.
void DrawLine(Surface& s, long x1, long y1, long x2, long y2, uint8_t c, int op, int thickness,
              uint16_t pattern) {
  // A thick line reaches one pixel to each side, so a line with both ends more than two pixels
  // beyond the same edge cannot touch the screen.
  const long margin = 2;
  if ((x1 < -margin && x2 < -margin) || (y1 < -margin && y2 < -margin) ||
      (x1 >= s.w + margin && x2 >= s.w + margin) || (y1 >= s.h + margin && y2 >= s.h + margin))
    return;
  // Only text at absurd sizes gets here: cut it down to the screen first.
  const long far = 65536;
  if (std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) > far) {
    // Parametric clipping: t runs from 0 at the first end to 1 at the second. An edge with
    // negative `p` is one the line comes in across and raises `t0`; a positive one lowers `t1`.
    // From x = -70000 to 70000, the left edge gives t0 = 69998 / 140000, which is x = -2.
    double t0 = 0, t1 = 1;
    const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x1 + margin), static_cast<double>(s.w + margin - x1),
                         static_cast<double>(y1 + margin), static_cast<double>(s.h + margin - y1)};
    for (int i = 0; i < 4; ++i) {
      // The line runs parallel to this edge, so it is either wholly outside it or not limited by
      // it.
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
    // The line leaves past one edge before it has come in across another, so it misses the screen.
    if (t0 > t1) return;
    const double fx = static_cast<double>(x1), fy = static_cast<double>(y1);
    const long nx1 = std::lround(fx + t0 * dx), ny1 = std::lround(fy + t0 * dy);
    const long nx2 = std::lround(fx + t1 * dx), ny2 = std::lround(fy + t1 * dy);
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  }
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  // Always from the same end, so that a line and its reverse are the same pixels.
  if (xMajor ? x1 > x2 : y1 > y2) {
    // The dash pattern therefore also starts at the left or top end, whichever way round the
    // caller gave the line.
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const int half = thickness >= THICK_WIDTH ? 1 : 0;
  // Starting at half the major length centres the steps. From (0, 0) to (4, 2) `err` starts at 2
  // and the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
  long err = (xMajor ? dx : dy) / 2;
  long x = x1, y = y1;
  const long steps = xMajor ? dx : dy;
  // One more pixel than steps, so a line whose ends coincide still gives a dot.
  for (long i = 0; i <= steps; ++i) {
    // The pattern bit follows the step and not the pixels drawn, so dashes keep their place when
    // part of the line is off the screen. Centres one pixel outside are let through because a
    // thick line there still reaches the edge; Plot clips the rest.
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

// --- stroked and bitmap text ---------------------------------------------------

const StrokeFont* CurrentStrokeFont() {
  // Null sends the callers to the bitmap font, both for font 0 and for a font that was not
  // registered.
  if (g.set.font == DEFAULT_FONT || g.set.font >= g.fonts.size()) return nullptr;
  const StrokeFont& f = g.fonts[g.set.font];
  return f.image ? &f : nullptr;
}

// Pixels per font unit, across and down.
void StrokeScale(const StrokeFont& f, double& sx, double& sy) {
  const double native = static_cast<double>(f.num) / f.den;
  if (g.set.charSize == USER_CHAR_SIZE) {
    // The divisors cannot be 0: they start at 1 and setusercharsize refuses 0.
    sx = native * g.set.multX / g.set.divX;
    sy = native * g.set.multY / g.set.divY;
  } else {
    // Size 4 is the native size: size 8 doubles it and size 2 halves it.
    sx = sy = native * g.set.charSize / 4.0;
  }
}

const uint8_t* Glyph(const StrokeFont& f, uint8_t code) {
  const uint16_t off = Rd16(f.image + detail::kFontTable + 2 * code);
  return off ? f.image + off : nullptr;
}

int Advance(const StrokeFont& f, uint8_t code) {
  const uint8_t* glyph = Glyph(f, code);
  // A character without a glyph takes the width of a space. outtextxy moves its pen by the same
  // rule, so measured and drawn widths agree.
  if (!glyph) glyph = Glyph(f, ' ');
  return glyph ? glyph[0] : 0;
}

int BitmapScale() {
  // The multipliers of setusercharsize have no effect on bitmap text, and size 0 is drawn as size
  // 1.
  return g.set.charSize == 0 ? 1 : g.set.charSize;
}

int RoundPx(double v) {
  // Halves go up on both sides of zero, 2.5 to 3 and -2.5 to -2, so points left of or above the
  // origin round the same way as the others.
  return static_cast<int>(std::floor(v + 0.5));
}

long TextWidthPx(std::string_view text) {
  if (const StrokeFont* f = CurrentStrokeFont()) {
    double sx, sy;
    StrokeScale(*f, sx, sy);
    // Widths are added in font units and rounded once; rounding per character would let the error
    // grow with the text.
    long units = 0;
    for (char ch : text) units += Advance(*f, static_cast<uint8_t>(ch));
    return RoundPx(static_cast<double>(units) * sx);
  }
  return 8L * BitmapScale() * static_cast<long>(text.size());
}

// Depends on font and size but not on the text. A capital top of -21 and a descent of 7 at one
// pixel per unit give 1 + 21 + 7 = 29 rows, both end rows counted.
long TextHeightPx() {
  if (const StrokeFont* f = CurrentStrokeFont()) {
    double sx, sy;
    StrokeScale(*f, sx, sy);
    // Rows from the capitals' top down to the descenders.
    return 1 - RoundPx(f->capTop * sy) + RoundPx(f->descent * sy);
  }
  return 8L * BitmapScale();
}

uint16_t Clamp16(long v) {
  // A very long text reads as 65535 instead of wrapping round to a small width.
  return static_cast<uint16_t>(std::clamp(v, 0L, 65535L));
}

}  // namespace

// --- set-up --------------------------------------------------------------------

void detectgraph(int16_t& driver, int16_t& mode) {
  Charge();
  mode = 0;
  if (!platform::Bound()) {
    driver = grNotDetected;
    g.result = grNotDetected;
    return;
  }
  switch (platform::M().config().adapter) {
    case machine::Adapter::Vga:
      driver = VGA, mode = VGAHI;
      break;
    case machine::Adapter::Ega:
      driver = EGA, mode = EGAHI;
      break;
    case machine::Adapter::Cga:
      driver = CGA, mode = CGAHI;
      break;
    case machine::Adapter::Hercules:
      // DriverRegistered knows neither this driver nor MCGA, so initgraph ends in an error on
      // these two adapters.
      driver = HERCMONO, mode = 0;
      break;
    case machine::Adapter::Mcga:
      driver = MCGA, mode = 5;
      break;
    case machine::Adapter::None:
      driver = grNotDetected;
      g.result = grNotDetected;
      break;
  }
}

int16_t registerbgidriver(const void* driver) {
  Charge();
  uint32_t size = 0;
  // The pointer is compared first, so the header of an unknown image is never read. The check
  // itself can still fail, and then the call ends in grInvalidDriver.
  if (driver == CgaDriver && ImageHeader(CgaDriver, 'D', "CGA", size)) {
    g.cgaRegistered = true;
    return CGA;
  }
  if (driver == EgaVgaDriver && ImageHeader(EgaVgaDriver, 'D', "EGA/VGA", size)) {
    g.egaVgaRegistered = true;
    return EGA;
  }
  g.result = grInvalidDriver;
  return grInvalidDriver;
}

int16_t registerbgifont(const void* font) {
  Charge();
  // Only our own images are read: anything else may be shorter than a header.
  static const struct {
    const uint8_t* image;
    const char* name;
    // Also the index into `g.fonts`, and what the call returns.
    uint16_t number;
  } kLinked[] = {{TriplexFont, "TRIP", TRIPLEX_FONT},
                 {LittFont, "LITT", SMALL_FONT},
                 {SansFont, "SANS", SANS_SERIF_FONT},
                 {ScriptFont, "TSCR", SCRIPT_FONT}};
  for (const auto& linked : kLinked) {
    if (font != linked.image) continue;
    StrokeFont parsed;
    // A damaged image leaves an earlier registration of the same font as it was.
    if (!ParseFont(linked.image, linked.name, parsed)) break;
    g.fonts[linked.number] = parsed;
    return static_cast<int16_t>(linked.number);
  }
  g.result = grInvalidFont;
  return grInvalidFont;
}

void initgraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  Charge();
  if (!platform::Bound()) {
    // Failures up to here and below go both to `g.result` and to the caller's `driver`; the
    // exception is a bad mode, which leaves `driver` alone.
    g.result = driver = grNotDetected;
    return;
  }
  // Detection overwrites both arguments, so the caller learns what was chosen.
  if (driver == DETECT) {
    detectgraph(driver, mode);
    if (driver < 0) {
      g.result = driver = grNotDetected;
      return;
    }
  }
  if (driver < CGA || driver > TERMINAL) {
    g.result = driver = grInvalidDriver;
    return;
  }
  // Drivers are only ever linked in: one not registered would be a file.
  if (!DriverRegistered(driver)) {
    g.result = driver = grFileNotFound;
    return;
  }
  ModeInfo info;
  if (!LookUpMode(driver, mode, info)) {
    g.result = grInvalidMode;
    return;
  }
  machine::Machine& m = platform::M();
  if (!m.HasMode(info.bios)) {
    g.result = driver = grNotDetected;
    return;
  }
  // Remembered only when coming from text. A second initgraph without closegraph would otherwise
  // take the graphics mode for the one to go back to.
  if (!g.initialised || !g.inGraphics) {
    const uint8_t now = m.VideoMode();
    g.textMode = now <= machine::kModeText || now == 7 ? now : machine::kModeText;
  }
  // State changes only from here on: after a failed call, graphics that was already open stays as
  // it was.
  g.initialised = true;
  g.driver = driver;
  g.mode = mode;
  g.info = info;
  EnterMode();
  // Also clears an error left by an earlier call, which setgraphmode does not do.
  g.result = grOk;
}

// Changes the mode within the open driver, and is the way back after restorecrtmode. The settings
// start afresh, as after initgraph.
void setgraphmode(int16_t mode) {
  Charge();
  if (!platform::Bound() || !g.initialised) {
    g.result = grNoInitGraph;
    return;
  }
  ModeInfo info;
  if (!LookUpMode(g.driver, mode, info) || !platform::M().HasMode(info.bios)) {
    g.result = grInvalidMode;
    return;
  }
  // The program may have chosen another text mode since restorecrtmode, so it is noted again.
  if (!g.inGraphics) {
    const uint8_t now = platform::M().VideoMode();
    g.textMode = now <= machine::kModeText || now == 7 ? now : machine::kModeText;
  }
  g.mode = mode;
  g.info = info;
  EnterMode();
}

void restorecrtmode() {
  Charge();
  if (!platform::Bound() || !g.initialised || !g.inGraphics) return;
  // The plain text mode stands in when the machine refuses the remembered one.
  if (!platform::M().SetVideoMode(g.textMode)) platform::M().SetVideoMode(machine::kModeText);
  // `initialised` stays true so that setgraphmode can return to graphics; until then Open gives no
  // surface.
  g.inGraphics = false;
}

void closegraph() {
  Charge();
  if (!g.initialised) return;
  if (g.inGraphics && platform::Bound()) {
    if (!platform::M().SetVideoMode(g.textMode)) platform::M().SetVideoMode(machine::kModeText);
  }
  // Drivers and fonts stay registered, so initgraph can be called again without registering them.
  g.inGraphics = false;
  g.initialised = false;
}

// Reading clears the error, so a caller that needs it twice has to keep the value.
int16_t graphresult() {
  Charge();
  const int16_t r = g.result;
  g.result = grOk;
  return r;
}

const char* grapherrormsg(int16_t code) {
  Charge();
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found";
    case grInvalidDriver:
      return "Invalid device driver file";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grNoScanMem:
      return "Out of memory in scan fill";
    case grNoFloodMem:
      return "Out of memory in flood fill";
    case grFontNotFound:
      return "Font file not found";
    case grNoFontMem:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case grIOerror:
      return "Graphics I/O error";
    case grInvalidFont:
      return "Invalid font file";
    case grInvalidFontNum:
      return "Invalid font number";
    case -15:
      return "Invalid device number";
    case grInvalidVersion:
      return "Invalid version of file";
    default:
      return "Graphics error";
  }
}

// --- settings ------------------------------------------------------------------

int16_t getmaxx() {
  Charge();
  // Gives 0 before the first initgraph instead of -1.
  return static_cast<int16_t>(g.info.width > 0 ? g.info.width - 1 : 0);
}

int16_t getmaxy() {
  Charge();
  return static_cast<int16_t>(g.info.height > 0 ? g.info.height - 1 : 0);
}

uint16_t getmaxcolor() {
  Charge();
  return g.maxColour;
}

void setcolor(uint16_t colour) {
  Charge();
  // `maxColour` is 3 or 15, all ones in binary, so too large a colour wraps: 6 becomes 2 in a
  // four-colour mode.
  g.set.colour = colour & g.maxColour;
}

uint16_t getcolor() {
  Charge();
  return g.set.colour;
}

void setbkcolor(uint16_t colour) {
  Charge();
  // Masked by 15 and not by `maxColour`, because the four-colour mode can show any of the 16
  // colours as its background.
  g.set.bkColour = colour & 15;
  if (!platform::Bound() || !g.initialised || !g.inGraphics) return;
  machine::Machine& m = platform::M();
  if (m.VideoMode() != g.info.bios) return;
  // Only the colour shown for pixel value 0 changes; video memory is untouched, so the whole
  // background turns at once.
  if (g.info.bios == machine::kModeCga4)
    m.SetCgaBackground(static_cast<uint8_t>(g.set.bkColour));
  else
    m.SetPaletteRegister(0, kEgaPalette[g.set.bkColour]);
}

uint16_t getbkcolor() {
  Charge();
  return g.set.bkColour;
}

void setfillstyle(uint16_t pattern, uint16_t colour) {
  Charge();
  // Patterns index the twelve rows of kFillPatterns. A refused call leaves the old pattern and
  // colour in place.
  if (pattern > 11) {
    g.result = grError;
    return;
  }
  g.set.fillPattern = pattern;
  g.set.fillColour = colour & g.maxColour;
}

void setlinestyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  Charge();
  if (style > 4 || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    g.result = grError;
    return;
  }
  g.set.lineStyle = style;
  // The caller's pattern counts only for style 4; the other styles ignore it.
  g.set.linePattern = style == 4 ? pattern : kLinePatterns[style];
  g.set.thickness = thickness;
}

void setwritemode(int16_t mode) {
  Charge();
  // Other operations are ignored without an error, and the old mode stays.
  if (mode == COPY_PUT || mode == XOR_PUT) g.set.writeMode = mode;
}

// --- shapes --------------------------------------------------------------------

void putpixel(int16_t x, int16_t y, uint16_t colour) {
  Surface s = Open();
  if (s) s.Plot(x, y, static_cast<uint8_t>(colour), COPY_PUT);
}

uint16_t getpixel(int16_t x, int16_t y) {
  Surface s = Open();
  // A point off the screen reads as 0, the same as a background pixel.
  if (!s || x < 0 || y < 0 || x >= s.w || y >= s.h) return 0;
  s.m->Charge(Cost::Pixel);  // a read: nothing on the screen changes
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
    // A flat rectangle has one horizontal side; drawn twice under XOR_PUT it would vanish.
    if (b != t) DrawLine(s, l, b, r, b, c, op, g.set.thickness, p);
    // The upright sides leave out the rows of the corners; with two rows or fewer none are left to
    // draw.
    if (b - t > 1) {
      DrawLine(s, l, t + 1, l, b - 1, c, op, g.set.thickness, p);
      if (r != l) DrawLine(s, r, t + 1, r, b - 1, c, op, g.set.thickness, p);
    }
    return;
  }
  // Solid: every pixel of the outline band once, so XOR twice leaves nothing.
  const int h = g.set.thickness >= THICK_WIDTH ? 1 : 0;
  // Only rows on the screen are walked; Span clips the columns.
  const int y0 = std::max(t - h, 0), y1 = std::min(b + h, s.h - 1);
  for (int y = y0; y <= y1; ++y) {
    // Rows where the left and right bands meet or overlap are drawn as one span. For a thick
    // outline with l = 10 and r = 13 the bands are 9-11 and 12-14, so 11 >= 11 holds and 9-14 is
    // drawn at once.
    if (y <= t + h || y >= b - h || l + h >= r - h - 1) {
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
  for (int y = t; y <= b; ++y) {
    if (pattern == SOLID_FILL || pattern == EMPTY_FILL) {
      s.Span(y, l, r, pattern == SOLID_FILL ? c : 0, COPY_PUT);
      continue;
    }
    // The pattern is tied to screen coordinates and not to the bar's corner, so neighbouring bars
    // join without a seam. Clear bits are painted as colour 0, not left as they were.
    const uint8_t bits = kFillPatterns[pattern][y & 7];
    for (int x = l; x <= r; ++x) s.Plot(x, y, (bits & (0x80 >> (x & 7))) ? c : 0, COPY_PUT);
  }
}

void fillellipse(int16_t x, int16_t y, int16_t rx, int16_t ry) {
  Surface s = Open();
  if (!s) return;
  // A negative radius counts as positive; widening to int first gives even -32768 a positive
  // counterpart.
  const int ax = std::abs(int{rx}), ay = std::abs(int{ry});
  // Half-width of row dy; the extra half row keeps the top and bottom rows
  // from shrinking to a point.
  auto half = [ax, ay](int dy) -> int {
    // Rows outside the ellipse give -1, which makes `inner` negative in the top and bottom rows
    // and so closes the outline there.
    if (dy < -ay || dy > ay) return -1;
    // With both radii 10, row 10 gives f = 10 / 10.5 and a half-width of 3.05, rounded to 3: a top
    // row of 7 pixels.
    const double f = static_cast<double>(dy) / (ay + 0.5);
    return static_cast<int>(RoundPx(ax * std::sqrt(std::max(0.0, 1.0 - f * f))));
  };
  const uint8_t fill = g.set.fillPattern == EMPTY_FILL ? 0 : static_cast<uint8_t>(g.set.fillColour);
  const uint8_t outline = static_cast<uint8_t>(g.set.colour);
  const int dyFirst = std::max(-ay, -y), dyLast = std::min(ay, s.h - 1 - y);
  for (int dy = dyFirst; dy <= dyLast; ++dy) {
    const int w = half(dy);
    // Inside: pixels whose four neighbours are all in the ellipse.
    const int inner = std::min({w - 1, half(dy - 1), half(dy + 1)});
    const int row = y + dy;
    // No inside pixel in this row, so it is outline from end to end.
    if (inner < 0) {
      s.Span(row, x - w, x + w, outline, COPY_PUT);
      continue;
    }
    // The outline on each side runs to the first inside pixel, which may be several pixels in flat
    // rows. No pixel of the row is drawn twice.
    s.Span(row, x - w, x - inner - 1, outline, COPY_PUT);
    s.Span(row, x + inner + 1, x + w, outline, COPY_PUT);
    if (g.set.fillPattern <= SOLID_FILL) {
      s.Span(row, x - inner, x + inner, fill, COPY_PUT);
    } else {
      // Uses screen coordinates as bar does, so the two fills line up where they meet.
      const uint8_t bits = kFillPatterns[g.set.fillPattern][row & 7];
      for (int px = x - inner; px <= x + inner; ++px)
        s.Plot(px, row, (bits & (0x80 >> (px & 7))) ? fill : 0, COPY_PUT);
    }
  }
}

// --- text ------------------------------------------------------------------------

void settextstyle(uint16_t font, uint16_t direction, uint16_t size) {
  Charge();
  if (font != DEFAULT_FONT) {
    // A number out of range changes nothing; a valid font that is not registered falls back to the
    // default, and direction and size still apply.
    if (font > 10) {
      g.result = grInvalidFontNum;
      return;
    }
    if (font >= g.fonts.size() || !g.fonts[font].image) {
      // A font that is not linked in would be a file; the default one stays.
      g.result = grFontNotFound;
      font = DEFAULT_FONT;
    }
  }
  g.set.font = font;
  g.set.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
  // Sizes above 10 are cut to 10 without an error.
  g.set.charSize = std::min<uint16_t>(size, 10);
}

void setusercharsize(uint16_t multx, uint16_t divx, uint16_t multy, uint16_t divy) {
  Charge();
  if (divx == 0 || divy == 0) {
    g.result = grError;
    return;
  }
  g.set.multX = multx;
  g.set.divX = divx;
  g.set.multY = multy;
  g.set.divY = divy;
  // settextstyle sets `charSize` too, so it has to be called before this for the multipliers to
  // take effect.
  g.set.charSize = USER_CHAR_SIZE;
}

void settextjustify(uint16_t horiz, uint16_t vert) {
  Charge();
  // Either value out of range refuses the call as a whole, so the two settings change together.
  if (horiz > RIGHT_TEXT || vert > TOP_TEXT) {
    g.result = grError;
    return;
  }
  g.set.hJustify = horiz;
  g.set.vJustify = vert;
}

uint16_t textwidth(std::string_view text) {
  Charge();
  return Clamp16(TextWidthPx(text));
}

uint16_t textheight(std::string_view /*text*/) {
  Charge();
  return Clamp16(TextHeightPx());
}

void outtextxy(int16_t x, int16_t y, std::string_view text) {
  Surface s = Open();
  if (!s || text.empty()) return;
  const long w = TextWidthPx(text), h = TextHeightPx();
  const bool vertical = g.set.direction == VERT_DIR;
  // Offsets of the text's box along and across its direction.
  const long along = g.set.hJustify == CENTER_TEXT ? w / 2 : g.set.hJustify == RIGHT_TEXT ? w : 0;
  const uint8_t c = static_cast<uint8_t>(g.set.colour);

  if (const StrokeFont* f = CurrentStrokeFont()) {
    double sx, sy;
    StrokeScale(*f, sx, sy);
    // The text's box is h rows from the capitals' top to the descenders'
    // bottom: top justification hangs it from y, bottom stands it on y.
    const long top = g.set.vJustify == TOP_TEXT ? 0 : g.set.vJustify == CENTER_TEXT ? h / 2 : h - 1;
    // Moves glyph rows, counted from the baseline, to rows counted from y. With a capital top of
    // -21, a descent of 7 and h = 29, top justification gives 21 and puts the capitals' top on y;
    // bottom gives 21 - 28 = -7 and puts the lowest descender on y.
    const long base = -RoundPx(f->capTop * sy) - top;
    long pen = 0;  // font units from the text's start
    for (char ch : text) {
      const uint8_t code = static_cast<uint8_t>(ch);
      const uint8_t* glyph = Glyph(*f, code);
      if (glyph) {
        const int n = glyph[1];
        const int8_t* pts = reinterpret_cast<const int8_t*>(glyph + 2);
        bool down = false;
        long px = 0, py = 0;
        for (int i = 0; i < n; ++i) {
          // The point's y is not used; the next point starts a new stroke without a line to it.
          if (pts[2 * i] == detail::kPenUp) {
            down = false;
            continue;
          }
          // The pen is added in font units before scaling, so rounding does not pile up along the
          // text.
          const long u = RoundPx(static_cast<double>(pen + pts[2 * i]) * sx) - along;
          const long v = RoundPx(pts[2 * i + 1] * sy) + base;
          long qx, qy;
          if (vertical) {
            // Vertical text is turned a quarter to the left: it runs up the screen, and its rows
            // go to the right.
            qx = x + v, qy = y - u;
          } else {
            qx = x + u, qy = y + v;
          }
          if (down) {
            DrawLine(s, px, py, qx, qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
          } else if (n == 1) {
            // A glyph of a single point has no stroke to draw, so it is set as a dot.
            DrawLine(s, qx, qy, qx, qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
          }
          px = qx, py = qy;
          down = true;
        }
      }
      // Moves on for a missing glyph too, leaving a gap as wide as a space.
      pen += Advance(*f, code);
    }
    return;
  }

  // Bitmap font: cells of 8 x 8 pixels, each pixel a square of the size.
  const int k = BitmapScale();
  // h - 1 puts the last row of the cells on y itself when the text stands on it.
  const long top = g.set.vJustify == TOP_TEXT ? 0 : g.set.vJustify == CENTER_TEXT ? h / 2 : h - 1;
  long cell = -along;
  for (char ch : text) {
    const uint8_t* rows = detail::kBitmapFont8x8[static_cast<uint8_t>(ch)];
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        // Clear bits are skipped, so the picture behind the text shows through.
        if (!(rows[r] & (0x80 >> b))) continue;
        for (int dy = 0; dy < k; ++dy) {
          for (int dx = 0; dx < k; ++dx) {
            // The same turned axes as for stroked text: `u` runs along the text and `v` across its
            // rows.
            const long u = cell + b * k + dx, v = r * k + dy - top;
            if (vertical)
              s.Plot(static_cast<int>(x + v), static_cast<int>(y - u), c, COPY_PUT);
            else
              s.Plot(static_cast<int>(x + u), static_cast<int>(y + v), c, COPY_PUT);
          }
        }
      }
    }
    cell += 8L * k;
  }
}

// --- blocks ----------------------------------------------------------------------

namespace {

int BitsPerPixel() {
  // The packing inside a saved block; the video memory of the 16-colour modes uses a whole byte
  // per pixel.
  return g.info.bios == machine::kModeCga4 ? 2 : 4;
}

uint32_t RowBytes(uint32_t width) {
  // Rows start on a byte boundary: 5 pixels of 2 bits are 10 bits and take 2 bytes.
  return (width * BitsPerPixel() + 7) / 8;
}

// Size of a saved block, or 0 when it does not fit in 64 KB.
uint32_t BlockSize(long width, long height) {
  // The 4 is the header with width and height. A whole 640 x 480 screen needs 4 + 320 * 480 =
  // 153604 bytes and so gives 0; the 64-bit product keeps the largest sides from overflowing.
  const uint64_t size = 4 + uint64_t{RowBytes(static_cast<uint32_t>(width))} * height;
  return size > 0xFFFF ? 0 : static_cast<uint32_t>(size);
}

}  // namespace

uint32_t imagesize(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Charge();
  // Corners may come in either order and both are included. Computed as long, since a side can
  // reach 65536.
  const long w = std::abs(long{right} - left) + 1, h = std::abs(long{bottom} - top) + 1;
  return BlockSize(w, h);
}

void getimage(int16_t left, int16_t top, int16_t right, int16_t bottom, std::span<uint8_t> buffer) {
  Surface s = Open();
  if (!s) return;
  const int l = std::min(left, right), t = std::min(top, bottom);
  const long w = std::abs(long{right} - left) + 1, h = std::abs(long{bottom} - top) + 1;
  const uint32_t size = BlockSize(w, h);
  // Checked before the first write, so a refused call leaves the buffer untouched.
  if (size == 0 || buffer.size() < size) {
    g.result = grError;
    return;
  }
  // Sizes are stored less one, low byte first, so a side of 65536 would still fit in 16 bits;
  // putimage adds the one back.
  buffer[0] = static_cast<uint8_t>(w - 1);
  buffer[1] = static_cast<uint8_t>((w - 1) >> 8);
  buffer[2] = static_cast<uint8_t>(h - 1);
  buffer[3] = static_cast<uint8_t>((h - 1) >> 8);
  const int bpp = BitsPerPixel();
  const uint32_t rowBytes = RowBytes(static_cast<uint32_t>(w));
  // Needed twice over: parts of the block off the screen stay 0, and the pixels below are merged
  // in with OR.
  std::memset(buffer.data() + 4, 0, size - 4);
  uint32_t read = 0;
  for (long r = 0; r < h; ++r) {
    const int y = static_cast<int>(t + r);
    if (y < 0 || y >= s.h) continue;
    uint8_t* row = buffer.data() + 4 + r * rowBytes;
    for (long i = 0; i < w; ++i) {
      const int x = static_cast<int>(l + i);
      if (x < 0 || x >= s.w) continue;
      const long bit = i * bpp;
      // The first pixel takes the top bits. At 2 bits per pixel, pixel 5 starts at bit 10: byte 1,
      // shifted left by 4.
      row[bit / 8] |= static_cast<uint8_t>(s.Get(x, y) << (8 - bpp - bit % 8));
      ++read;
    }
  }
  // Charged directly and not through `s.pixels`, which would also mark the video as changed.
  s.m->Charge(Cost::Pixel, read);
}

void putimage(int16_t left, int16_t top, std::span<const uint8_t> image, int16_t op) {
  Surface s = Open();
  if (!s) return;
  // The four header bytes have to be there before the size is read from them.
  if (image.size() < 4 || op < COPY_PUT || op > NOT_PUT) {
    g.result = grError;
    return;
  }
  const long w = Rd16(image.data()) + 1L, h = Rd16(image.data() + 2) + 1L;
  // A block does not record its depth: it is measured with the open mode's bits per pixel, so it
  // has to be put back at the depth it was saved with.
  const uint32_t size = BlockSize(w, h);
  if (size == 0 || image.size() < size) {
    g.result = grError;
    return;
  }
  const int bpp = BitsPerPixel();
  const uint8_t mask = static_cast<uint8_t>((1 << bpp) - 1);
  const uint32_t rowBytes = RowBytes(static_cast<uint32_t>(w));
  for (long r = 0; r < h; ++r) {
    const long y = top + r;
    // Rows and columns off the screen are skipped but still counted in the block, so the visible
    // part keeps its place.
    if (y < 0 || y >= s.h) continue;
    const uint8_t* row = image.data() + 4 + r * rowBytes;
    for (long i = 0; i < w; ++i) {
      const long x = left + i;
      if (x < 0 || x >= s.w) continue;
      const long bit = i * bpp;
      const uint8_t v = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
      // Plot combines the pixel with the screen, so putting the same block twice with XOR_PUT
      // restores what was there.
      s.Plot(static_cast<int>(x), static_cast<int>(y), v, op);
    }
  }
}

void ResetGraphics() {
  // Registrations go as well, so drivers and fonts have to be registered again before use. The
  // machine's video mode is not touched.
  g = State{};
}

}  // namespace quinta::graph
