#include "mouse/cursor.h"

#include <array>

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
  // Keeps the whole block on screen: x = 8 draws from column 4, and with getmaxx() = 639 the
  // largest x, 623, ends at column 634.
  SetMouseLimits(8, 4, graph::getmaxx() - 16, graph::getmaxy() - 16);
  CursorX = graph::getmaxx() / 2;
  CursorY = graph::getmaxy() / 2;
  CursorOutlineColour = outlineColour;
  CursorFillColour = fillColour;
}

namespace {

// The hand in its two colours, one byte a pixel, for one block draw.
std::array<uint8_t, 16 * 16> HandPixels() {
  // 0xFF and 15 are the same pixel on every screen (the colour is masked to
  // the screen's bits): the hand keeps 0xFF for its transparent pixels.
  auto colour = [](uint8_t c) { return c == graph::kNoPixel ? uint8_t{15} : c; };
  std::array<uint8_t, 16 * 16> px{};
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const char ch = shapes::kHand[r][c];
      px[r * 16 + c] = ch == 'X'   ? colour(CursorOutlineColour)
                       : ch == '-' ? colour(CursorFillColour)
                                   : graph::kNoPixel;
    }
  }
  return px;
}

}  // namespace

void DrawMouseCursor() {
  if (CursorBackground.empty()) {
    CursorBackground.resize(graph::imagesize(100, 100, 115, 115) + 16);
  }
  const int16_t left = CursorX - 4;
  graph::getimage(left, CursorY, left + 15, CursorY + 15, CursorBackground);
  // Built again only when the colours change, as a screen sets them once.
  static uint8_t builtOutline = 0, builtFill = 0;
  static std::array<uint8_t, 16 * 16> hand{};
  static bool built = false;
  if (!built || builtOutline != CursorOutlineColour || builtFill != CursorFillColour) {
    hand = HandPixels();
    builtOutline = CursorOutlineColour;
    builtFill = CursorFillColour;
    built = true;
  }
  graph::putpixels(left, CursorY, 16, 16, hand);
}

void EraseMouseCursor() {
  if (!CursorBackground.empty()) {
    graph::putimage(CursorX - 4, CursorY, CursorBackground, graph::COPY_PUT);
  }
}

void MoveMouseCursor(int16_t x, int16_t y) {
  if (x == CursorX && y == CursorY) return;
  // Must run before the coordinates change, or the saved pixels would land at the new place.
  EraseMouseCursor();
  CursorX = x;
  CursorY = y;
  DrawMouseCursor();
}

}  // namespace quinta::mouse
