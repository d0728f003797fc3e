// Where the period PC keeps what its devices share: the BIOS data area and
// the video memory.
#pragma once

#include <cstdint>

namespace quinta::machine {

inline constexpr uint32_t kRamSize = 1u << 20;

// BIOS data area (linear addresses).
inline constexpr uint32_t kBdaMode = 0x449;
inline constexpr uint32_t kBdaColumns = 0x44A;
inline constexpr uint32_t kBdaRows = 0x484;  // rows - 1
inline constexpr uint32_t kBdaCursorPos = 0x450;
inline constexpr uint32_t kBdaKbdHead = 0x41A;  // offsets relative to segment 0040h
inline constexpr uint32_t kBdaKbdTail = 0x41C;
inline constexpr uint16_t kKbdStart = 0x1E;
inline constexpr uint16_t kKbdEnd = 0x3E;  // one past the 16th slot
inline constexpr uint32_t kBdaKbdStartPtr = 0x480;
inline constexpr uint32_t kBdaKbdEndPtr = 0x482;
inline constexpr uint32_t kBdaEquipment = 0x410;

inline constexpr uint32_t kTextMem = 0xB8000;
inline constexpr uint32_t kVga256Mem = 0xA0000;

}  // namespace quinta::machine
