/*
 * Answers INT 10h and INT 16h calls from the state of the emulated machine. A caller fills a Regs,
 * passes it to Int10 or Int16 and reads the results from the same struct; AH picks the service,
 * and an unknown one only costs its time. Teletype writes characters into text memory and moves
 * the machine's cursor, both for service 0Eh and for direct callers. KeyTyped and ReadTypedKey
 * loop over Int16 to filter out empty words. Only the block specifier is kept here; the rest lives
 * in the machine that M() returns.
 */
#include "platform/bios/bios.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/platform.h"

namespace quinta::bios {

using machine::Cost;
using machine::Look;
using platform::M;

namespace {

uint8_t blockSpecifier = 0;

uint8_t Hi(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}
uint8_t Lo(uint16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
void SetLo(uint16_t& r, uint8_t v) {
  r = static_cast<uint16_t>((r & 0xFF00) | v);
}

bool TextMode() {
  return M().VideoMode() == machine::kModeText;
}

// Moves rows 1..24 of the text screen up one row; the new bottom row takes
// `attr`, as the BIOS scroll does.
void ScrollTextUp(uint8_t attr) {
  uint8_t* mem = M().Mem(0xB800, 0);
  // The two ranges overlap, so this has to be memmove: 24 rows of 160 bytes, 3840 in all, slide
  // down by 160.
  std::memmove(mem, mem + kColumns * 2, kColumns * 2 * (kRows - 1));
  uint8_t* last = mem + kColumns * 2 * (kRows - 1);
  for (int c = 0; c < kColumns; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = attr;
  }
  M().Charge(Cost::TextCell, kColumns);
}

}  // namespace

void Beep() {
  auto& m = M();
  m.Speaker(true, kBeepHz);
  // The tone lasts as long as the machine clock is moved on: 125 * 1000 = 125000 microseconds
  // between speaker on and off.
  m.Advance(kBeepMs * 1000);
  m.Speaker(false, 0);
}

// Works on a copy of the cursor position and stores it once at the end, after wrapping and
// scrolling. BEL returns early because it leaves the cursor alone.
void Teletype(uint8_t ch) {
  auto& m = M();
  int col = m.CursorCol();
  int row = m.CursorRow();
  switch (ch) {
    case '\r':
      col = 0;
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case 7:
      Beep();
      return;
    default:
      if (TextMode()) {
        // A cell is two bytes, character then attribute: row 2, column 5 is at (2 * 80 + 5) * 2 =
        // 330. Only the character is written, so the cell keeps its colours. In a graphics mode
        // nothing is drawn, yet the cursor still advances.
        m.Poke(0xB800, static_cast<uint16_t>((row * kColumns + col) * 2), ch);
        m.Charge(Cost::TextCell);
      }
      if (++col >= kColumns) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= kRows) {
    // The row is brought back to 24 before the attribute is read, as row 25 would lie past the
    // visible screen. After a wrap the column is already 0, so the attribute comes from the first
    // cell of the bottom row.
    row = kRows - 1;
    if (TextMode()) {
      // The new line takes the attribute under the cursor.
      ScrollTextUp(m.Peek(0xB800, static_cast<uint16_t>((row * kColumns + col) * 2 + 1)));
    }
  }
  m.SetCursor(col, row);
}

uint8_t BlockSpecifier() {
  return blockSpecifier;
}

void ResetState() {
  blockSpecifier = 0;
}

void Int10(Regs& r) {
  auto& m = M();
  m.Charge(Cost::BiosCall);
  const uint8_t ah = Hi(r.ax);
  const uint8_t al = Lo(r.ax);
  switch (ah) {
    case 0x00:
      // Bit 7 of the mode number is a flag and not part of the mode. A mode the machine refuses
      // leaves the block specifier and the mouse driver as they were.
      if (m.SetVideoMode(al & 0x7F)) {
        blockSpecifier = 0;
        mousedrv::VideoModeSet();
      }
      break;
    case 0x01:
      m.SetCursorShape(Hi(r.cx), Lo(r.cx));
      break;
    case 0x02:
      // Positions off the screen are clamped, so DL = 200 becomes column 79. The clamped values
      // are then copied to the BIOS data area for programs that read the cursor there.
      m.SetCursor(std::min<int>(Lo(r.dx), kColumns - 1), std::min<int>(Hi(r.dx), kRows - 1));
      m.Poke(0x40, 0x50, static_cast<uint8_t>(m.CursorCol()));
      m.Poke(0x40, 0x51, static_cast<uint8_t>(m.CursorRow()));
      break;
    case 0x03:
      // Row goes in the high byte and column in the low: row 3, column 10 gives 030Ah.
      r.dx = static_cast<uint16_t>((m.CursorRow() << 8) | m.CursorCol());
      r.cx = static_cast<uint16_t>((m.CursorStart() << 8) | m.CursorEnd());
      break;
    case 0x0B:
      if (Hi(r.bx) == 1) {
        m.SetCgaPalette(Lo(r.bx) & 1);
      } else if (Hi(r.bx) == 0) {
        m.SetCgaBackground(Lo(r.bx) & 0x0F);
      }
      break;
    case 0x0E:
      Teletype(al);
      break;
    case 0x10:
      if (al == 0x02 && r.table != nullptr) {
        for (int i = 0; i < 16; ++i) m.SetPaletteRegister(i, r.table[i]);
        m.SetBorder(r.table[16]);
      } else if (al == 0x12 && r.table != nullptr) {
        const int first = r.bx;
        // Keeps the block inside the 256 colours: BX = 250 with CX = 20 sets 6 of them, and BX of
        // 256 or more sets none.
        const int count = std::min<int>(r.cx, 256 - std::min(first, 256));
        for (int i = 0; i < count; ++i) {
          const uint8_t* rgb = r.table + i * 3;
          m.SetDacColour(first + i, {rgb[0], rgb[1], rgb[2]});
        }
      }
      break;
    case 0x11:
      if (al == 0x03) {
        blockSpecifier = Lo(r.bx);
      } else if (al == 0x01 || al == 0x11 || al == 0x04 || al == 0x14) {
        // The low digit chooses the font height: 01h and 11h give 14 lines, 04h and 14h give 16.
        const int h = (al & 0x0F) == 0x01 ? 14 : 16;
        m.SetCharGenHeight(h);
        m.SetCharHeight(static_cast<uint8_t>(h));
      }
      break;
    default:
      break;
  }
}

void Int16(Regs& r) {
  auto& m = M();
  m.Charge(Cost::BiosCall);
  switch (Hi(r.ax) & 0xEF) {  // 10h-12h: the extended variants, same answers
    case 0x00:
      // Machine time moves on 1 ms for each unsuccessful look, so the clock keeps running while
      // the program waits.
      for (;;) {
        m.LookAt(Look::Keyboard);
        if (m.KeyWaiting()) break;
        // With no host nobody can ever type: end the run instead of hanging.
        if (m.host() == nullptr) throw machine::HostStop{kNoInputStatus};
        m.Advance(kKeyWaitStepUs);
      }
      r.ax = m.PopKey();
      m.KeyTaken();
      break;
    case 0x01:
      m.LookAt(Look::Keyboard);
      r.zeroFlag = !m.KeyWaiting();
      // The key stays in the buffer. With none waiting AX is left as it came in, so callers must
      // test zeroFlag first.
      if (!r.zeroFlag) r.ax = m.PeekKey();
      break;
    case 0x02:
      SetLo(r.ax, m.ShiftState());
      break;
    case 0x05:  // store a key word in the buffer: AL 0, or 1 when it is full
      SetLo(r.ax, m.PushKey(Hi(r.cx), Lo(r.cx)) ? 0 : 1);
      break;
    default:
      break;
  }
}

bool KeyTyped() {
  for (;;) {
    Regs r;
    r.ax = 0x0100;
    Int16(r);
    if (r.zeroFlag) return false;
    if (r.ax != 0) return true;
    // The check only peeks, so an empty word has to be read out with service 00h, which returns at
    // once since a word is waiting. The loop then looks at the next one.
    r.ax = 0x0000;
    Int16(r);
  }
}

uint16_t ReadTypedKey() {
  for (;;) {
    Regs r;
    r.ax = 0x0000;
    Int16(r);
    if (r.ax != 0) return r.ax;
  }
}

uint8_t* Memory(uint16_t seg, uint16_t off) {
  return M().Mem(seg, off);
}
uint8_t Peek(uint16_t seg, uint16_t off) {
  return M().Peek(seg, off);
}
uint16_t PeekW(uint16_t seg, uint16_t off) {
  // Low byte first. The offset wraps within the segment, so a word at FFFFh takes its high byte
  // from 0000h.
  return static_cast<uint16_t>(Peek(seg, off) | (Peek(seg, static_cast<uint16_t>(off + 1)) << 8));
}
void Poke(uint16_t seg, uint16_t off, uint8_t v) {
  M().Poke(seg, off, v);
}

}  // namespace quinta::bios
