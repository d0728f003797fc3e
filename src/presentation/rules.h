// The rules before the first game: two French pages, or one Greek line.
#pragma once

#include "library/text.h"

namespace quinta::presentation {

void ShowRulesHelp();
// Draws text centred on glyph column 19 of the current row, then moves to
// the next row.
void WriteHelpLine(const library::LongText& text);

}  // namespace quinta::presentation
