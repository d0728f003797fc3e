// Text-screen services: framed boxes with a drop shadow, the fatal-message
// screen, a reset of the text screen and a direct video mode switch.
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::library {

// A double-line box around the inner area x1..x2, y1..y2 (window
// coordinates), a blank margin column on each side and a shadow two columns
// right and one row down. Leaves the text colours at the box's colours.
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t foreground,
               uint8_t background, uint8_t shadow);
// Shows text (and code when it is not 0) in a box and waits for Enter or
// Esc; a quit key ends the program with status 3.
// What Enter does on the box, told to the host: set with the language.
extern const char* MessageBoxAnswer;
void MessageBox(int16_t code, const ShortText& text);
void ResetTextScreen();
void SetVideoMode(uint8_t mode);

}  // namespace quinta::library
