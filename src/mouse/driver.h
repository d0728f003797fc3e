// The mouse driver operations (INT 33h). Each loads the registers named and
// issues the interrupt; nothing else is set or read.
#pragma once

#include <cstdint>

namespace quinta::mouse {

// True when the driver answered the reset at start-up.
extern bool MousePresent;

void ResetMouse(bool& present, uint16_t& buttons);                // AX = 0
void ShowDriverCursor(bool show);                                 // AX = 1 / 2
void GetMouseState(uint16_t& buttons, uint16_t& x, uint16_t& y);  // AX = 3
void SetMousePosition(uint16_t x, uint16_t y);                    // AX = 4
// AX = 7 and 8, between a show and a hide so the driver's show count ends
// where it was.
void SetMouseLimits(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax);

}  // namespace quinta::mouse
