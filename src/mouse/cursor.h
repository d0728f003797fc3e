// The program's own hand cursor, drawn into the graphics screen and moved by
// polling the driver; the driver's cursor is never left visible.
#pragma once

#include <cstdint>
#include <vector>

namespace quinta::mouse {

extern int16_t CursorX, CursorY;  // hot spot, screen pixels
extern uint8_t CursorOutlineColour;
extern uint8_t CursorFillColour;
// The 16 x 16 block under the drawn cursor in getimage form; empty until the
// first draw, then kept for the whole run.
extern std::vector<uint8_t> CursorBackground;

void InitMouse();
void PrepareMouseCursor(uint8_t outlineColour, uint8_t fillColour);
void DrawMouseCursor();
void EraseMouseCursor();
void MoveMouseCursor(int16_t x, int16_t y);

}  // namespace quinta::mouse
