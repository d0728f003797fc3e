/*
 * Draws shadowed boxes on the text screen and runs a modal message on top of them. MessageBox sets
 * 80-column colour text, clears the screen, draws its box through DrawFrame, then loops on GetKey
 * until a key closes it. Both ways out go through ResetTextScreen, so the box is gone before the
 * caller or the exit goes on.
 */
#include "library/boxes.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/keyboard.h"
#include "library/window.h"
#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "platform/runtime/runtime.h"

namespace quinta::library {

namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

}  // namespace

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t foreground,
               uint8_t background, uint8_t shadow) {
  // A reversed or absurd width would only scroll the screen away.
  size_t n = static_cast<size_t>(std::clamp<int32_t>(int32_t{x2} - x1 + 1, 0, 255));
  const std::string across(n, kHorizontal);
  crt::TextColor(foreground);
  crt::TextBackground(background);

  crt::GotoXY(x1 - 2, y1 - 1);
  crt::Write(std::string(" ") + kTopLeft + across + kTopRight + " ");
  const std::string middle = std::string(" ") + kVertical + std::string(n, ' ') + kVertical + " ";
  for (int y = y1; y <= y2; ++y) {
    crt::GotoXY(x1 - 2, y);
    crt::Write(middle);
    // Only the two cells past the right margin take the shadow colour; the box's own must be back
    // before the next row.
    crt::TextBackground(shadow);
    crt::Write("  ");
    crt::TextBackground(background);
  }
  crt::GotoXY(x1 - 2, y2 + 1);
  crt::Write(std::string(" ") + kBottomLeft + across + kBottomRight + " ");
  crt::TextBackground(shadow);
  crt::Write("  ");
  crt::GotoXY(x1, y2 + 2);
  // With x1 = 10 and n = 60 the 64 blanks cover columns 10 to 73, ending under the side shadow.
  crt::Write(std::string(n + 4, ' '));
  crt::TextBackground(background);
}

const char* MessageBoxAnswer = "Continuer";

void MessageBox(int16_t code, const ShortText& text) {
  SetVideoMode(3);
  crt::TextMode(crt::kCO80);
  crt::TextBackground(7);
  crt::ClrScr();
  SetCursorVisible(false);
  DrawFrame(10, 11, 69, 15, 14, 4, 0);
  crt::TextColor(14);
  crt::TextBackground(4);
  // Half the length centres the text: 20 characters start at column 30, or at 25 when a code
  // follows.
  int half = static_cast<int>(text.size() / 2);
  // A long text would put the start left of the screen; it starts at the
  // left edge instead.
  if (code == 0) {
    crt::GotoXY(std::max(40 - half, 1), 13);
    crt::Write(text.view());
  } else {
    crt::GotoXY(std::max(35 - half, 1), 13);
    crt::Write(text.view());
    crt::Write(" : ");
    crt::Write(IntToText(code).view());
  }
  const std::array<rt::Answer, 1> answers{{{13, MessageBoxAnswer}}};
  const rt::AskingScope asking(answers);
  for (;;) {
    crt::GotoXY(1, 24);
    KeyCode k = GetKey();
    if (IsQuitKey(k)) {
      ResetTextScreen();
      QuitProgram(3);
    }
    if (k == kKeyEnter || k == kKeyEsc) break;
  }
  ResetTextScreen();
  // The mode set gives the cursor back its default shape; it stays hidden.
  SetCursorVisible(CursorVisible);
  // Keys typed ahead must not answer the caller's next prompt.
  FlushKeyboard();
}

void ResetTextScreen() {
  SetVideoMode(3);
  crt::TextMode(crt::kCO80);
  SetWindow(1, 1, 80, 25);
  SetColours("Initial", 0, 0);
  crt::ClrScr();
}

void SetVideoMode(uint8_t mode) {
  bios::Regs r;
  r.ax = mode;  // AH = 00h
  bios::Int10(r);
}

}  // namespace quinta::library
