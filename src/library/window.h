// The library's text window record, its colour commands and the one way to
// end the program with a chosen exit status.
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::library {

struct TextWindow {
  int16_t left, top, right, bottom;
};

struct ColourPair {
  uint8_t foreground, background;
};

// The key readers put the console's window back to this after each key.
extern TextWindow LibraryWindow;
extern ColourPair InitialColours;  // the console's colours at start-up
extern ColourPair SavedColours;    // the last "SAVE"
extern int16_t LibraryExitCode;    // the status the process ends with

void SetWindow(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Commands (any case): SAVE / SAUVE, RESTORE, INVERSE, INITIAL; anything
// else just sets the two colours.
void SetColours(const ShortText& command, uint8_t foreground, uint8_t background);
[[noreturn]] void QuitProgram(int16_t code);

}  // namespace quinta::library
