// Text in the bitmap font and the stroked fonts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/fonts.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/state.h"

namespace quinta::graph {

using namespace detail;

namespace {

// Null stands for the bitmap font: the default number, a number past the table or a slot with no
// image. Width, height and drawing branch on this same result, so they agree on the font.
const StrokeFont* CurrentStrokeFont() {
  if (g.set.font == DEFAULT_FONT || g.set.font >= g.fonts.size()) return nullptr;
  const StrokeFont& f = g.fonts[g.set.font];
  return f.image ? &f : nullptr;
}

// Pixels per font unit, across and down.
void StrokeScale(const StrokeFont& f, double& sx, double& sy) {
  const double native = static_cast<double>(f.num) / f.den;
  if (g.set.charSize == USER_CHAR_SIZE) {
    // setusercharsize refuses zero divisors, so these divisions are defined. native is a double,
    // so 3 / 2 scales by 1.5 and not by 1.
    sx = native * g.set.multX / g.set.divX;
    sy = native * g.set.multY / g.set.divY;
  } else {
    // Size 4 is the native size: 8 doubles it and 1 gives a quarter.
    sx = sy = native * g.set.charSize / 4.0;
  }
}

// The image holds a table of 16-bit offsets, low byte first, indexed by character code and counted
// from the image's start; 0 marks a code without a glyph.
const uint8_t* Glyph(const StrokeFont& f, uint8_t code) {
  const uint16_t off = Rd16(f.image + detail::kFontTable + 2 * code);
  return off ? f.image + off : nullptr;
}

int Advance(const StrokeFont& f, uint8_t code) {
  const uint8_t* glyph = Glyph(f, code);
  // A code without a glyph takes the width of a space, or 0 if the font has no space either.
  if (!glyph) glyph = Glyph(f, ' ');
  return glyph ? glyph[0] : 0;
}

int BitmapScale() {
  return g.set.charSize == 0 ? 1 : g.set.charSize;
}

long TextWidthPx(std::string_view text) {
  if (const StrokeFont* f = CurrentStrokeFont()) {
    double sx, sy;
    StrokeScale(*f, sx, sy);
    long units = 0;
    for (char ch : text) units += Advance(*f, static_cast<uint8_t>(ch));
    // Rounds once, on the sum, so that rounding errors do not pile up: three characters of 13
    // units at scale 0.75 make 29 pixels, where rounding each would make 30.
    return RoundPx(static_cast<double>(units) * sx);
  }
  return 8L * BitmapScale() * static_cast<long>(text.size());
}

// The 1 counts the baseline row: at scale 1 a capTop of -21 and a descent of 7 give 1 + 21 + 7 =
// 29 rows.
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
  return static_cast<uint16_t>(std::clamp(v, 0L, 65535L));
}

// Point i of a glyph's record at `pen`, from the glyph's origin.
void GlyphPoint(const int8_t* pts, int i, long pen, double sx, double sy, bool vertical, long& x,
                long& y) {
  const long u = RoundPx(static_cast<double>(pen + pts[2 * i]) * sx);
  const long v = RoundPx(pts[2 * i + 1] * sy);
  x = vertical ? v : u;
  y = vertical ? -u : v;
}

// The strokes of a stroked glyph at `pen` font units from the text's start,
// from its origin (the text's start on the baseline, before justification):
// `line` for each stroke, `point` for a glyph of one point.
template <class Line, class Point>
void WalkGlyph(const uint8_t* glyph, long pen, double sx, double sy, bool vertical, Line&& line,
               Point&& point) {
  const int n = glyph[1];
  const int8_t* pts = reinterpret_cast<const int8_t*>(glyph + 2);
  bool down = false;
  long px = 0, py = 0;
  for (int i = 0; i < n; ++i) {
    if (pts[2 * i] == detail::kPenUp) {
      down = false;
      continue;
    }
    long qx, qy;
    GlyphPoint(pts, i, pen, sx, sy, vertical, qx, qy);
    if (down) {
      line(px, py, qx, qy);
    } else if (n == 1) {
      point(qx, qy);
    }
    px = qx, py = qy;
    down = true;
  }
}

// The pixels of glyphs drawn before, by where they stood in their text and
// at what size: the score and the lines that come again are written from
// here, the same pixels at the same cost, without their strokes worked out.
struct GlyphKey {
  const uint8_t* glyph = nullptr;
  uint64_t sx = 0, sy = 0;  // bits of the scales
  long pen = 0;
  int width = 0;  // of the screen the offsets are for
  bool vertical = false;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.glyph);
    for (const uint64_t v : {k.sx, k.sy, static_cast<uint64_t>(k.pen),
                             static_cast<uint64_t>(k.width) << 1 | k.vertical}) {
      h = (h ^ v) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    return static_cast<size_t>(h);
  }
};

struct GlyphPixels {
  enum class State : uint8_t { Seen, Kept, TooLarge } state = State::Seen;
  std::vector<int32_t> offsets;                   // from the origin, rows of `width`
  uint32_t charged = 0;                           // pixels the strokes walk, repeats included
  long minX = 0, minY = 0, maxX = -1, maxY = -1;  // every point, drawn or not
};

// Far more than the game's texts hold; past it the memory starts again.
constexpr size_t kMostGlyphs = 4096;
constexpr size_t kMostKeptPixels = size_t{1} << 20;  // 4 MB of offsets
// Glyphs reaching further from their origin are drawn stroke by stroke.
constexpr long kMostGlyphSpan = 2048;

std::unordered_map<GlyphKey, GlyphPixels, GlyphKeyHash> glyphPixels;
size_t keptPixels = 0;  // offsets held by all of them

// Works out the pixels of a glyph, unless it is too large to keep.
void RecordGlyph(const uint8_t* glyph, long pen, double sx, double sy, bool vertical, int width,
                 GlyphPixels& out) {
  out.offsets.clear();
  out.charged = 0;
  out.minX = out.minY = 0, out.maxX = out.maxY = -1;
  bool any = false;
  const int n = glyph[1];
  const int8_t* pts = reinterpret_cast<const int8_t*>(glyph + 2);
  for (int i = 0; i < n; ++i) {
    if (pts[2 * i] == detail::kPenUp) continue;
    long x, y;
    GlyphPoint(pts, i, pen, sx, sy, vertical, x, y);
    if (!any) {
      out.minX = out.maxX = x;
      out.minY = out.maxY = y;
      any = true;
    }
    out.minX = std::min(out.minX, x), out.maxX = std::max(out.maxX, x);
    out.minY = std::min(out.minY, y), out.maxY = std::max(out.maxY, y);
  }
  if (std::max({std::abs(out.minX), std::abs(out.maxX), std::abs(out.minY), std::abs(out.maxY)}) >
      kMostGlyphSpan) {
    out.state = GlyphPixels::State::TooLarge;
    return;
  }
  auto keep = [&out](ptrdiff_t at) { out.offsets.push_back(static_cast<int32_t>(at)); };
  WalkGlyph(
      glyph, pen, sx, sy, vertical,
      [&](long px, long py, long qx, long qy) {
        out.charged += WalkThinLine(px, py, qx, qy, width, keep);
      },
      [&](long qx, long qy) { out.charged += WalkThinLine(qx, qy, qx, qy, width, keep); });
  out.state = GlyphPixels::State::Kept;
}

// Draws a glyph from the kept pixels when it is wholly on the 16-colour
// screen at origin (ox, oy); false, nothing drawn, otherwise.
bool PutKeptGlyph(Surface& s, const uint8_t* glyph, long pen, double sx, double sy, bool vertical,
                  long ox, long oy, uint8_t c) {
  if (!s.planes) return false;
  GlyphKey key;
  key.glyph = glyph;
  std::memcpy(&key.sx, &sx, sizeof sx);
  std::memcpy(&key.sy, &sy, sizeof sy);
  key.pen = pen;
  key.width = s.w;
  key.vertical = vertical;
  auto it = glyphPixels.find(key);
  if (it == glyphPixels.end()) {
    if (glyphPixels.size() >= kMostGlyphs || keptPixels >= kMostKeptPixels) ForgetGlyphs();
    glyphPixels.emplace(key, GlyphPixels{});
    return false;
  }
  GlyphPixels& kept = it->second;
  if (kept.state == GlyphPixels::State::Seen) {
    RecordGlyph(glyph, pen, sx, sy, vertical, s.w, kept);
    keptPixels += kept.offsets.size();
  }
  if (kept.state != GlyphPixels::State::Kept) return false;
  if (kept.maxX < kept.minX) return true;  // no point at all: nothing drawn
  if (ox + kept.minX < 0 || oy + kept.minY < 0 || ox + kept.maxX >= s.w || oy + kept.maxY >= s.h)
    return false;
  uint8_t* at = s.planes + static_cast<ptrdiff_t>(oy) * s.w + ox;
  const uint8_t v = c & 15;
  for (const int32_t off : kept.offsets) at[off] = v;
  s.pixels += kept.charged;
  return true;
}

}  // namespace

void detail::ForgetGlyphs() {
  glyphPixels.clear();
  keptPixels = 0;
}

// --- text ------------------------------------------------------------------------

void settextstyle(uint16_t font, uint16_t direction, uint16_t size) {
  Charge();
  if (font != DEFAULT_FONT) {
    if (font > 10) {
      g.result = grInvalidFontNum;
      return;
    }
    if (font >= g.fonts.size() || !g.fonts[font].image) {
      // A font that is not linked in would be a file; the default one stays.
      g.result = grFontNotFound;
      // The call goes on after this error, so direction and size still take effect; a number above
      // 10 changes no setting.
      font = DEFAULT_FONT;
    }
  }
  g.set.font = font;
  g.set.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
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
  // Switches StrokeScale to the four factors; the next settextstyle replaces this size with its
  // own.
  g.set.charSize = USER_CHAR_SIZE;
}

void settextjustify(uint16_t horiz, uint16_t vert) {
  Charge();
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
    const long base = -RoundPx(f->capTop * sy) - top;
    long pen = 0;  // font units from the text's start
    // The glyphs' origin: the text's start on the baseline.
    const long ox = vertical ? x + base : x - along, oy = vertical ? y + along : y + base;
    for (char ch : text) {
      const uint8_t code = static_cast<uint8_t>(ch);
      const uint8_t* glyph = Glyph(*f, code);
      if (glyph && !PutKeptGlyph(s, glyph, pen, sx, sy, vertical, ox, oy, c)) {
        WalkGlyph(
            glyph, pen, sx, sy, vertical,
            [&](long px, long py, long qx, long qy) {
              if (!ThinLine(s, ox + px, oy + py, ox + qx, oy + qy, c))
                DrawLine(s, ox + px, oy + py, ox + qx, oy + qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
            },
            [&](long qx, long qy) {
              DrawLine(s, ox + qx, oy + qy, ox + qx, oy + qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
            });
      }
      pen += Advance(*f, code);
    }
    return;
  }

  // Bitmap font: cells of 8 x 8 pixels, each pixel a square of the size.
  const int k = BitmapScale();
  const long top = g.set.vJustify == TOP_TEXT ? 0 : g.set.vJustify == CENTER_TEXT ? h / 2 : h - 1;
  long cell = -along;
  for (char ch : text) {
    const uint8_t* rows = detail::kBitmapFont8x8[static_cast<uint8_t>(ch)];
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        if (!(rows[r] & (0x80 >> b))) continue;
        for (int dy = 0; dy < k; ++dy) {
          for (int dx = 0; dx < k; ++dx) {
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

}  // namespace quinta::graph
