// The graphics modes the program draws in, with the drivers and stroked
// fonts registered from memory at start so that no file is needed.
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::display {

extern int16_t CurrentDriver;  // 0 when none is open
extern int16_t CurrentMode;    // -1 when closed
extern int16_t FontSansSerif, FontSmall, FontTriplex, FontScript;
extern int16_t GameFont;  // the stroked font of the game's screens

// What RegisterLinkedGraphics registers: the graphics library's images,
// linked into the program.
struct LinkedImages {
  const void* cgaDriver;
  const void* egaVgaDriver;
  const void* sans;
  const void* small;
  const void* triplex;
  const void* script;
};
extern LinkedImages LinkedGraphics;

// Start-up steps, in this order.
void RegisterLinkedGraphics();
void InitGraphicsState();

[[noreturn]] void ReportRegistrationFailure(const library::ShortText& what);
// Afterwards the screen is in the mode of kind (3 EGA, 9 VGA), cleared, with
// every drawing setting at its default; or the program has ended.
void OpenGraphics(int16_t kind);
void CloseGraphics();

}  // namespace quinta::display
