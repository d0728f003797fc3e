/*
 * Draws text from 8 x 16 bitmaps as filled bars, either in a running grid or as big text at a free
 * position, and draws the framed page behind it. The grid writer keeps its place in GlyphColumn
 * and GlyphRow, which move on with each character. Colour, glyph table, adapter kind and vertical
 * offset are shared variables read at the time of drawing, so they must be set before the call; a
 * later change leaves what is on the screen as it is.
 */
#include "display/glyphs.h"

#include "platform/graphics/graph.h"

namespace quinta::display {

bool GreekGlyphs = true;
uint8_t GlyphColour = 2;
int16_t GlyphColumn = 0;
int16_t GlyphRow = 0;
int16_t TextAdapterKind = 9;
int16_t GlyphColumns = 40;
int16_t GlyphRows = 22;
int16_t GlyphOffsetY = 40;

namespace {

const uint8_t* GlyphOf(uint8_t ch) {
  return GreekGlyphs ? GlyphTableGreek[ch] : GlyphTableLatin[ch];
}

}  // namespace

void UseGreekGlyphs(bool on) {
  GreekGlyphs = on;
}

void SetGlyphPosition(int16_t column, int16_t row) {
  GlyphColumn = column;
  GlyphRow = row;
}

void PlotGlyphRowDoubled(int16_t x, int16_t y, uint8_t bits) {
  const int16_t X = static_cast<int16_t>(2 * x);
  const int16_t Y = static_cast<int16_t>(2 * y + GlyphOffsetY);
  graph::setfillstyle(graph::SOLID_FILL, GlyphColour);
  for (int k = 0; k < 8; ++k) {
    // The mask starts at bit 7 and moves right, so k counts pixels from the left edge. bar
    // includes both corners, hence the + 1 for a square two pixels wide.
    if (bits & (0x80 >> k)) {
      graph::bar(static_cast<int16_t>(X + 2 * k), Y, static_cast<int16_t>(X + 2 * k + 1),
                 static_cast<int16_t>(Y + 1));
    }
  }
}

void DrawGlyphChar(uint8_t ch) {
  if (ch != ' ') {
    const uint8_t* rows = GlyphOf(ch);
    // EGA has 350 lines: a tighter row pitch there.
    const int pitch = TextAdapterKind == 3 ? 14 : 16;
    const int16_t x = static_cast<int16_t>(8 * GlyphColumn + 4);
    for (int i = 0; i < 16; ++i) {
      PlotGlyphRowDoubled(x, static_cast<int16_t>(pitch * GlyphRow + 10 + i), rows[i]);
    }
  }
  // A space draws nothing but still takes a cell, and what was under it stays. After the last
  // column the text goes on at column 0 of the next row, and after the last row at the top again
  // without scrolling: in a 40 x 22 grid, column 39 of row 21 is followed by column 0 of row 0.
  if (GlyphColumn + 1 < GlyphColumns) {
    ++GlyphColumn;
  } else {
    GlyphColumn = 0;
    // GlyphRows is never 0 once the geometry is set; guard the division anyway.
    GlyphRow = GlyphRows > 0 ? static_cast<int16_t>((GlyphRow + 1) % GlyphRows) : 0;
  }
}

void DrawGlyphText(const library::LongText& text) {
  for (size_t i = 0; i < text.size(); ++i) DrawGlyphChar(text[i]);
}

void DrawBigText(int16_t x, int16_t y, int16_t gap, const library::LongText& text) {
  graph::setfillstyle(graph::SOLID_FILL, GlyphColour);
  graph::setcolor(GlyphColour);
  // bar includes its end points, so a side of 7 fills 8 x 8 pixels and the squares touch at a step
  // of s + 1.
  constexpr int s = 7;
  int Y = 2 * y + GlyphOffsetY;
  // Row by row across the whole text, as the squares were laid down then.
  for (int i = 0; i < 16; ++i) {
    int X = 2 * x;
    for (size_t c = 0; c < text.size(); ++c) {
      const uint8_t bits = GlyphOf(text[c])[i];
      for (int k = 0; k < 8; ++k) {
        if (bits & (0x80 >> k)) {
          graph::bar(static_cast<int16_t>(X), static_cast<int16_t>(Y), static_cast<int16_t>(X + s),
                     static_cast<int16_t>(Y + s));
        }
        // After a character's last pixel the step is 7 + gap instead of 8. A gap of 1 therefore
        // sets characters 64 pixels apart with nothing between them, and a gap of 5 sets them 68
        // apart.
        X += k < 7 ? s + 1 : s + gap;
      }
    }
    Y += s + 1;
  }
}

namespace {

struct Box {
  int16_t left, top, right, bottom;
};

// Corners in screen pixels, not in the doubled 320 x 200 space. The eight frames lie inside the
// page, and the two shadows start two pixels beyond its bottom and right edges, forming an L.
struct FramePage {
  Box clear, page;
  Box frames[8];
  Box shadows[2];
};

constexpr FramePage kEgaPage = {
    {1, 1, 640, 350},
    {2, 4, 626, 336},
    {{10, 10, 618, 328},
     {11, 11, 619, 329},
     {12, 10, 616, 328},
     {13, 11, 617, 329},
     {16, 14, 612, 324},
     {17, 15, 613, 325},
     {18, 14, 610, 324},
     {19, 15, 611, 325}},
    {{16, 338, 640, 346}, {628, 15, 640, 346}},
};

constexpr FramePage kVgaPage = {
    {1, 1, 640, 480},
    {2, 10, 626, 458},
    {{10, 18, 618, 450},
     {11, 19, 619, 451},
     {12, 18, 616, 450},
     {13, 19, 617, 451},
     {16, 22, 612, 446},
     {17, 23, 613, 447},
     {18, 22, 610, 446},
     {19, 23, 611, 447}},
    {{16, 460, 640, 472}, {628, 23, 640, 472}},
};

void UseColour(uint8_t colour) {
  // bar paints with the fill style and rectangle with the drawing colour, so both are set for
  // whichever comes next.
  graph::setfillstyle(graph::SOLID_FILL, colour);
  graph::setcolor(colour);
}

void Bar(const Box& b) {
  graph::bar(b.left, b.top, b.right, b.bottom);
}

}  // namespace

void DrawScreenFrame(uint8_t frameColour, uint8_t pageColour, uint8_t shadowColour) {
  // Every kind except 3 gets the 480-line layout.
  const FramePage& p = TextAdapterKind == 3 ? kEgaPage : kVgaPage;
  UseColour(0);
  Bar(p.clear);
  UseColour(pageColour);
  Bar(p.page);
  // The frames must follow the page bar, which would otherwise paint over them.
  UseColour(frameColour);
  for (const Box& b : p.frames) graph::rectangle(b.left, b.top, b.right, b.bottom);
  UseColour(shadowColour);
  for (const Box& b : p.shadows) Bar(b);
}

}  // namespace quinta::display
