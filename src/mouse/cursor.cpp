#include "mouse/cursor.h"

#include "mouse/driver.h"
#include "platform/graphics/graph.h"
#include "shapes/hand.h"

namespace quinta::mouse {

int16_t CursorX = 0, CursorY = 0;
uint8_t CursorOutlineColour = 15;
uint8_t CursorFillColour = 0;
std::vector<uint8_t> CursorBackground;

void InitMouse() {
  bool present = false;
  uint16_t buttons = 0;
  ResetMouse(present, buttons);
  MousePresent = present;
  CursorBackground.clear();
  CursorBackground.shrink_to_fit();
}

void PrepareMouseCursor(uint8_t outlineColour, uint8_t fillColour) {
  SetMouseLimits(8, 4, graph::getmaxx() - 16, graph::getmaxy() - 16);
  CursorX = graph::getmaxx() / 2;
  CursorY = graph::getmaxy() / 2;
  CursorOutlineColour = outlineColour;
  CursorFillColour = fillColour;
}

void DrawMouseCursor() {
  if (CursorBackground.empty()) {
    CursorBackground.resize(graph::imagesize(100, 100, 115, 115) + 16);
  }
  const int16_t left = CursorX - 4;
  graph::getimage(left, CursorY, left + 15, CursorY + 15, CursorBackground);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const char ch = shapes::kHand[r][c];
      if (ch == 'X') {
        graph::putpixel(left + c, CursorY + r, CursorOutlineColour);
      } else if (ch == '-') {
        graph::putpixel(left + c, CursorY + r, CursorFillColour);
      }
    }
  }
}

void EraseMouseCursor() {
  if (!CursorBackground.empty()) {
    graph::putimage(CursorX - 4, CursorY, CursorBackground, graph::COPY_PUT);
  }
}

void MoveMouseCursor(int16_t x, int16_t y) {
  if (x == CursorX && y == CursorY) return;
  EraseMouseCursor();
  CursorX = x;
  CursorY = y;
  DrawMouseCursor();
}

}  // namespace quinta::mouse
