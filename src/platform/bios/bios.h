// PC BIOS services: video (INT 10h), keyboard (INT 16h) and memory access.
#pragma once

#include <cstdint>

namespace quinta::bios {

// Registers of a BIOS call. `table` stands for ES:DX where a service takes a
// table (1002h: 17 bytes, 1012h: 3 * CX bytes). `zeroFlag` is the ZF result.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const uint8_t* table = nullptr;
  bool zeroFlag = false;
};

// Video services used: 00h set mode, 01h cursor shape, 02h/03h cursor
// position, 0Bh mode-4 palette/background, 0Eh teletype, 1002h palette
// registers, 1012h DAC block, 1103h character block specifier,
// 1111h/1114h load 8x14 / 8x16 text font.
void Int10(Regs& r);
// Keyboard services: 00h read (waits), 01h check (ZF set: none), 02h shift
// state, 05h store the key word in CX (AL 1: the buffer is full).
void Int16(Regs& r);
// The key readers' view of INT 16h: the empty word (0000h) that a Ctrl-Break
// leaves in the buffer is no key anybody typed, so both drop it.
bool KeyTyped();          // 01h: a key waits (break words taken out first)
uint16_t ReadTypedKey();  // 00h: the next key, waiting for it

uint8_t* Memory(uint16_t seg, uint16_t off);
uint8_t Peek(uint16_t seg, uint16_t off);
uint16_t PeekW(uint16_t seg, uint16_t off);
void Poke(uint16_t seg, uint16_t off, uint8_t v);

inline constexpr int kColumns = 80, kRows = 25;
// The BIOS beep of the teletype's BEL.
inline constexpr uint32_t kBeepHz = 896, kBeepMs = 125;
// Machine time that passes between two looks while service 00h waits.
inline constexpr uint64_t kKeyWaitStepUs = 1000;
// Status of the run that waits for a key on a machine without a host.
inline constexpr int kNoInputStatus = 124;

void Beep();
// Service 0Eh without the call's cost: CR, LF, BS, BEL, wrapping and scrolling.
void Teletype(uint8_t ch);
// The block specifier last set by 1103h (0 after a mode set).
uint8_t BlockSpecifier();
// Back to the state of a freshly booted machine (done by platform::Bind).
void ResetState();

}  // namespace quinta::bios
