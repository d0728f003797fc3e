// Text in the bitmap font and the stroked fonts.
#include <algorithm>
#include <cmath>
#include <string_view>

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

}  // namespace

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
    // Moves font rows, negative above the baseline, into the box. With 29 rows, capTop -21 and
    // scale 1, top justification gives base 21 and rows 0 to 28; bottom gives base -7 and rows -28
    // to 0.
    const long base = -RoundPx(f->capTop * sy) - top;
    long pen = 0;  // font units from the text's start
    for (char ch : text) {
      const uint8_t code = static_cast<uint8_t>(ch);
      const uint8_t* glyph = Glyph(*f, code);
      if (glyph) {
        const int n = glyph[1];
        // Points are pairs of signed bytes, x then y; kPenUp in place of x lifts the pen, and the
        // next point then starts a new stroke.
        const int8_t* pts = reinterpret_cast<const int8_t*>(glyph + 2);
        bool down = false;
        long px = 0, py = 0;
        for (int i = 0; i < n; ++i) {
          if (pts[2 * i] == detail::kPenUp) {
            down = false;
            continue;
          }
          // Scales the distance from the text's start, not from the glyph's, so that positions
          // round as TextWidthPx does.
          const long u = RoundPx(static_cast<double>(pen + pts[2 * i]) * sx) - along;
          const long v = RoundPx(pts[2 * i + 1] * sy) + base;
          long qx, qy;
          // Vertical text runs up the screen: its length is taken from y and its rows go to the
          // right from x.
          if (vertical) {
            qx = x + v, qy = y - u;
          } else {
            qx = x + u, qy = y + v;
          }
          if (down) {
            if (!ThinLine(s, px, py, qx, qy, c))
              DrawLine(s, px, py, qx, qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
          } else if (n == 1) {
            // A glyph of a single point has no second end to draw to, so it is put down as a dot.
            DrawLine(s, qx, qy, qx, qy, c, COPY_PUT, NORM_WIDTH, 0xFFFF);
          }
          px = qx, py = qy;
          down = true;
        }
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
            // At size 2, bit 3 of the second cell covers u = 16 + 6 + 0 and 16 + 6 + 1, columns 22
            // and 23 of left-justified text.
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
