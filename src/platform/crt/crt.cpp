/*
 * Provides a windowed text console on top of the emulated machine. In text mode, output goes
 * straight into video memory with the current attribute, wrapping and scrolling inside the window;
 * in other modes it goes through the BIOS teletype. The cursor is held by the machine in screen
 * coordinates, and the window corners turn it into the 1-based positions callers use. Keys come
 * from the BIOS readers, while sound and delays act on the machine's speaker and clock.
 */
#include "platform/crt/crt.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace quinta::crt {

using machine::Cost;
using platform::M;

uint8_t TextAttr = 0x07;
uint16_t WindMin = 0x0000;
// Row 18h (24) and column 4Fh (79), the last cell of the screen.
uint16_t WindMax = 0x184F;
uint32_t RandSeed = 0;

namespace {

uint8_t startAttr = 0x07;
uint8_t pendingScan = 0;  // second half of an extended key
std::string pending;      // written but not yet in video memory

int Left() {
  return WindMin & 0xFF;
}
int Top() {
  return WindMin >> 8;
}
int Right() {
  return WindMax & 0xFF;
}
int Bottom() {
  return WindMax >> 8;
}

bool InText() {
  return M().VideoMode() == machine::kModeText;
}

uint8_t* Cell(int col, int row) {
  return M().Mem(0xB800, static_cast<uint16_t>((row * bios::kColumns + col) * 2));
}

// Both ends are included; when from is past to, nothing is written or charged.
void Fill(int row, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c) {
    uint8_t* p = Cell(c, row);
    p[0] = ' ';
    p[1] = attr;
  }
  if (to >= from) M().Charge(Cost::TextCell, static_cast<uint32_t>(to - from + 1));
}

// Only the window's columns move, so each row is copied by itself, from the top down so that no
// row is overwritten before it has been copied. A window of one row is just blanked.
void ScrollUp() {
  const int width = Right() - Left() + 1;
  for (int r = Top(); r < Bottom(); ++r) {
    std::memmove(Cell(Left(), r), Cell(Left(), r + 1), static_cast<size_t>(width) * 2);
  }
  M().Charge(Cost::TextCell, static_cast<uint32_t>(width * (Bottom() - Top())));
  Fill(Bottom(), Left(), Right(), TextAttr);
}

void SetCursor(int col, int row) {
  M().SetCursor(col, row);
}

void Out(uint8_t ch) {
  auto& m = M();
  int col = m.CursorCol(), row = m.CursorRow();
  switch (ch) {
    case '\r':
      col = Left();
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      if (col > Left()) --col;
      break;
    case 7:
      bios::Beep();
      return;
    default: {
      uint8_t* p = Cell(col, row);
      p[0] = ch;
      p[1] = TextAttr;
      m.Charge(Cost::TextCell);
      // Wraps at the window's right edge, not the screen's; passing the bottom row scrolls below.
      if (++col > Right()) {
        col = Left();
        ++row;
      }
      break;
    }
  }
  if (row > Bottom()) {
    row = Bottom();
    ScrollUp();
  }
  SetCursor(col, row);
}

// A window whose corners lie outside the screen (a mode change left the
// cursor there, say) is brought back before anything is written.
void KeepCursorInWindow() {
  auto& m = M();
  m.SetCursor(std::clamp(m.CursorCol(), Left(), Right()),
              std::clamp(m.CursorRow(), Top(), Bottom()));
}

// A low byte of 0 marks an extended key: 4800h returns 0 now and leaves 48h in pendingScan for the
// next ReadKey.
uint8_t NextKey() {
  const uint16_t key = bios::ReadTypedKey();
  const auto ch = static_cast<uint8_t>(key & 0xFF);
  if (ch == 0) pendingScan = static_cast<uint8_t>(key >> 8);
  return ch;
}

}  // namespace

void ResetState() {
  auto& m = M();
  // Clamped so that the attribute is read from a cell on the screen even if the cursor lies
  // outside it.
  const int col = std::clamp(m.CursorCol(), 0, bios::kColumns - 1);
  const int row = std::clamp(m.CursorRow(), 0, bios::kRows - 1);
  startAttr = m.VideoMode() == machine::kModeText ? (Cell(col, row)[1] & 0x7F) : 0x07;
  TextAttr = startAttr;
  WindMin = 0x0000;
  WindMax = 0x184F;
  pendingScan = 0;
  pending.clear();
  RandSeed = 0;
}

uint8_t StartAttr() {
  return startAttr;
}

void TextMode(int mode) {
  Flush();
  bios::Regs r;
  r.ax = static_cast<uint16_t>(mode & 0xFF);
  bios::Int10(r);
  WindMin = 0x0000;
  WindMax = 0x184F;
  TextAttr = startAttr;
}

void Window(int x1, int y1, int x2, int y2) {
  // A window that is reversed or leaves the screen is ignored, and the old one stays in force.
  if (x1 < 1 || y1 < 1 || x2 > bios::kColumns || y2 > bios::kRows || x1 > x2 || y1 > y2) return;
  Flush();
  WindMin = static_cast<uint16_t>((x1 - 1) | ((y1 - 1) << 8));
  WindMax = static_cast<uint16_t>((x2 - 1) | ((y2 - 1) << 8));
  // Must follow the new corners, since GotoXY counts from WindMin and checks against WindMax.
  GotoXY(1, 1);
}

void GotoXY(int x, int y) {
  Flush();
  const int col = Left() + x - 1, row = Top() + y - 1;
  // A position outside the window leaves the cursor where it was; it is not clamped.
  if (x < 1 || y < 1 || col > Right() || row > Bottom()) return;
  bios::Regs r;
  r.ax = 0x0200;
  r.dx = static_cast<uint16_t>((row << 8) | col);
  bios::Int10(r);
}

int WhereX() {
  Flush();
  return M().CursorCol() - Left() + 1;
}

int WhereY() {
  Flush();
  return M().CursorRow() - Top() + 1;
}

void TextColor(uint8_t colour) {
  // Values above 15 keep their low four bits and gain the blink bit: 20 (14h) becomes 84h.
  if (colour > 0x0F) colour = static_cast<uint8_t>((colour & 0x0F) | 0x80);
  // The mask 70h keeps the background but clears the old blink bit, so a plain colour ends
  // blinking.
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | colour);
}

void TextBackground(uint8_t colour) {
  // Foreground and blink survive: attribute 07h with colour 1 becomes 17h.
  TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((colour & 0x07) << 4));
}

void ClrScr() {
  Flush();
  if (InText()) {
    for (int r = Top(); r <= Bottom(); ++r) Fill(r, Left(), Right(), TextAttr);
  }
  SetCursor(Left(), Top());
  M().MarkVideoChanged();
}

void ClrEol() {
  Flush();
  if (InText()) {
    KeepCursorInWindow();
    Fill(M().CursorRow(), M().CursorCol(), Right(), TextAttr);
  }
  M().MarkVideoChanged();
}

void Write(std::string_view text) {
  // Each write shows at once: callers may wait on the BIOS right after.
  pending.append(text);
  Flush();
}

void WriteLn(std::string_view text) {
  pending.append(text);
  pending.append("\r\n");
  Flush();
}

// The text is swapped out before it is written, so pending is already empty while the output runs.
// Write and WriteLn flush before they return, so the calls in the other functions normally find
// nothing to do.
void Flush() {
  if (pending.empty()) return;
  std::string out;
  out.swap(pending);
  if (!InText()) {
    // Graphics modes: through the BIOS, which keeps the cursor.
    for (char c : out) bios::Teletype(static_cast<uint8_t>(c));
    return;
  }
  KeepCursorInWindow();
  for (char c : out) Out(static_cast<uint8_t>(c));
  M().MarkVideoChanged();
}

bool KeyPressed() {
  Flush();
  // The stored scan code counts as a key, so a caller that tests before each read still gets the
  // second half.
  return pendingScan != 0 || bios::KeyTyped();
}

uint8_t ReadKey() {
  Flush();
  if (pendingScan != 0) {
    const uint8_t s = pendingScan;
    pendingScan = 0;
    return s;
  }
  return NextKey();
}

void Sound(uint16_t hz) {
  // A frequency of 0 would divide the timer by zero: silence instead.
  if (hz == 0) {
    NoSound();
    return;
  }
  M().Speaker(true, hz);
}

void NoSound() {
  M().Speaker(false, 0);
}

void Delay(uint16_t ms) {
  Flush();
  auto& m = M();
  // Each pass either skips a quiet stretch in one step or advances 1 ms and looks at the clock.
  // With 20 quiet steps, Delay(50) advances 20000 us at once and has 30 ms left.
  for (uint16_t i = 0; i < ms;) {
    // The milliseconds at whose looks the host does nothing pass at once.
    if (const uint64_t quiet = m.QuietSteps(machine::Look::Clock, 1000, ms - i); quiet > 0) {
      m.Advance(quiet * 1000);
      i = static_cast<uint16_t>(i + quiet);
      continue;
    }
    m.Advance(1000);
    m.LookAt(machine::Look::Clock);
    ++i;
  }
}

void Randomize() {
  uint8_t h = 0, mi = 0, s = 0, hs = 0;
  dos::GetTime(h, mi, s, hs);
  // One byte for each part of the time: 13:05:09.27 gives 0D05091Bh.
  RandSeed = (uint32_t{h} << 24) | (uint32_t{mi} << 16) | (uint32_t{s} << 8) | hs;
}

uint16_t Random(uint16_t range) {
  // The product wraps at 32 bits by design of the generator, and the state moves on even for a
  // range of 0.
  RandSeed = RandSeed * 1664525u + 1013904223u;
  // Scales the state to the range by its high bits: from seed 0 the first state is 1013904223, and
  // Random(10) gives 2. A range of 0 gives 0.
  return static_cast<uint16_t>((uint64_t{RandSeed} * range) >> 32);
}

}  // namespace quinta::crt
