// The program's bitmap glyph text for the presentation screens: two glyph
// tables, running text in a 40-column grid, big text and the framed page.
// Positions are in a 320 x 200 space, doubled on screen.
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::display {

// 256 entries of 16 rows; bit 7 of a row is the leftmost pixel.
extern const uint8_t GlyphTableLatin[256][16];  // code page 437, 8 x 16
extern const uint8_t GlyphTableGreek[256][16];  // Greek set, 8 x 14, rows 14-15 zero

extern bool GreekGlyphs;
extern uint8_t GlyphColour;
extern int16_t GlyphColumn;
extern int16_t GlyphRow;
extern int16_t TextAdapterKind;
extern int16_t GlyphColumns;
extern int16_t GlyphRows;
extern int16_t GlyphOffsetY;

void UseGreekGlyphs(bool on);
void SetGlyphPosition(int16_t column, int16_t row);
void DrawGlyphChar(uint8_t ch);
void DrawGlyphText(const library::LongText& text);
void DrawBigText(int16_t x, int16_t y, int16_t gap, const library::LongText& text);
void DrawScreenFrame(uint8_t frameColour, uint8_t pageColour, uint8_t shadowColour);

// One row of a glyph at (x, y) of the 320 x 200 space, each pixel a 2 x 2 square.
void PlotGlyphRowDoubled(int16_t x, int16_t y, uint8_t bits);

}  // namespace quinta::display
