// Which display adapter the program takes, and the glyph grid that goes with
// it. Kinds are the graphics library's driver numbers: 1 CGA, 3 EGA, 9 VGA
// (7, a Hercules card, is accepted at start but never drawn on).
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::display {

// Start-up step: glyph state to its start values, geometry of the detected
// adapter. An adapter other than 1, 3, 7 or 9 ends the program here.
void InitGlyphText();
void SetDisplayGeometry(int16_t kind);
uint8_t DetectAdapter();
// The detected kind, unless the GRPILOTE setting names another; an unknown
// name ends the program.
int16_t ChooseAdapterKind(const library::ShortText& baseDirectory, int16_t detected);
// Back to plain 80 x 25 text with the single 256-character font.
void ResetVgaText();

}  // namespace quinta::display
