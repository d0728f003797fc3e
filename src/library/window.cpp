/*
 * Keeps the library's record of window and colours beside the crt layer's own state, and ends the
 * program. A window set directly through crt::Window leaves LibraryWindow unchanged.
 */
#include "library/window.h"

#include "platform/crt/crt.h"
#include "platform/runtime/runtime.h"

namespace quinta::library {

TextWindow LibraryWindow{1, 1, 80, 25};
ColourPair InitialColours{7, 0};
ColourPair SavedColours{7, 0};
int16_t LibraryExitCode = 0;

void SetWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  LibraryWindow = {left, top, right, bottom};
  crt::Window(left, top, right, bottom);
}

namespace {

void Use(uint8_t foreground, uint8_t background) {
  crt::TextColor(foreground);
  crt::TextBackground(background);
}

}  // namespace

void SetColours(const ShortText& command, uint8_t foreground, uint8_t background) {
  ShortText c = UpperCase(command);
  if (c == "SAVE" || c == "SAUVE") {
    SavedColours = {foreground, background};
    Use(foreground, background);
  } else if (c == "RESTORE") {
    Use(SavedColours.foreground, SavedColours.background);
  } else if (c == "INVERSE") {
    // Swaps the saved pair, not the colours in use, so a second INVERSE changes nothing and
    // RESTORE undoes it.
    Use(SavedColours.background, SavedColours.foreground);
  } else if (c == "INITIAL") {
    Use(InitialColours.foreground, InitialColours.background);
  } else {
    Use(foreground, background);
  }
}

void QuitProgram(int16_t code) {
  crt::NoSound();
  SetColours("Initial", 0, 0);
  // Must be set before Halt, because LibraryExitHandler ends the process with this value.
  LibraryExitCode = code;
  rt::Halt(code);
}

}  // namespace quinta::library
