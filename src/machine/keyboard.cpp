// The keyboard: the BIOS buffer of typed keys.
#include "machine/machine.h"
#include "machine/memory_map.h"

namespace quinta::machine {

namespace {

uint16_t NextSlot(uint16_t off) {
  off += 2;
  return off >= kKbdEnd ? kKbdStart : off;
}

}  // namespace

bool Machine::PushKey(uint8_t scan, uint8_t ch) {
  const uint16_t tail = ram_[kBdaKbdTail];
  const uint16_t next = NextSlot(tail);
  // One slot always stays empty; if it were filled, head would equal tail and a full buffer would
  // look like an empty one.
  if (next == ram_[kBdaKbdHead]) return false;  // full: the key is lost
  ram_[0x400 + tail] = ch;
  ram_[0x400 + tail + 1] = scan;
  ram_[kBdaKbdTail] = static_cast<uint8_t>(next);
  Changed();
  return true;
}

bool Machine::KeyWaiting() const {
  return ram_[kBdaKbdHead] != ram_[kBdaKbdTail];
}

uint16_t Machine::PeekKey() const {
  // A stored Ctrl-Break word is 0 as well, so only KeyWaiting can tell it from an empty buffer.
  if (!KeyWaiting()) return 0;
  const uint32_t at = 0x400 + ram_[kBdaKbdHead];
  return static_cast<uint16_t>(ram_[at] | (ram_[at + 1] << 8));
}

uint16_t Machine::PopKey() {
  if (!KeyWaiting()) return 0;
  const uint16_t key = PeekKey();
  ram_[kBdaKbdHead] = static_cast<uint8_t>(NextSlot(ram_[kBdaKbdHead]));
  lastKeyTaken_ = now_;
  Changed();
  return key;
}

void Machine::FlushKeys() {
  // Thrown-away keys count as taken: the host paces the next input from here.
  if (KeyWaiting()) {
    lastKeyTaken_ = now_;
    Changed();
  }
  ram_[kBdaKbdHead] = ram_[kBdaKbdTail];
}

bool Machine::TypeKey(uint8_t scan, uint8_t ch) {
  // The toggle flips before the push, so a full buffer cannot hold it back.
  if (scan == 0x52 && ch == 0) SetShiftState(ShiftState() ^ 0x80);
  return PushKey(scan, ch);
}

int Machine::KeysWaiting() const {
  const int head = ram_[kBdaKbdHead], tail = ram_[kBdaKbdTail];
  // Adding the buffer's length keeps a wrapped tail from giving a negative count: with 32 bytes, a
  // tail 28 below the head gives 4 bytes, or 2 keys.
  return ((tail - head + (kKbdEnd - kKbdStart)) % (kKbdEnd - kKbdStart)) / 2;
}

}  // namespace quinta::machine
