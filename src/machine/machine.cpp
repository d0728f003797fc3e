// The machine as a whole: power-on, reset, and what every look of the
// program sets going.
#include "machine/machine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "machine/memory_map.h"

namespace quinta::machine {

void Machine::FreeRam::operator()(uint8_t* p) const {
  std::free(p);
}

Machine::Machine(Config config)
    : config_(std::move(config)), ram_(static_cast<uint8_t*>(std::calloc(kRamSize, 1))) {
  if (!ram_) throw std::bad_alloc();
  PowerOn();
}

void Machine::Reset(Config config) {
  config_ = std::move(config);
  replayState_ = {};
  ChooseLedger();
  std::memset(ram_.get(), 0, kRamSize);
  now_ = 0;
  subUs_ = 0;
  changes_ = 0;
  readUntil_ = Host::kNever;
  polls_ = {};
  breakPending_ = false;
  vectors_.fill(nullptr);
  speakerOn_ = false;
  speakerHz_ = 0;
  speakerLog_.clear();
  cursorCol_ = cursorRow_ = 0;
  cursorStart_ = 13, cursorEnd_ = 14;
  charGenHeight_ = 16;
  dac_ = {};
  videoSerial_ = 0;
  lastKeyTaken_ = 0;
  waitingFor_ = nullptr;
  mouseX_ = mouseY_ = 0;
  mouseRange_ = {};
  buttons_ = 0;
  buttonReads_ = 0;
  presses_ = {};
  PowerOn();
}

void Machine::PowerOn() {
  StartClock();
  ram_[kBdaKbdHead] = ram_[kBdaKbdTail] = kKbdStart;
  ram_[kBdaKbdStartPtr] = kKbdStart;
  ram_[kBdaKbdEndPtr] = kKbdEnd;
  // Equipment word: 80-column colour, or monochrome for the Hercules card.
  ram_[kBdaEquipment] = config_.adapter == Adapter::Hercules ? 0x30 : 0x20;
  SetVideoMode(kModeText);
}

Machine::~Machine() = default;

void Machine::LookAt(Look look) {
  ApplyReleases();
  if (host_ != nullptr) host_->OnLook(*this, look);
  if (breakPending_) {
    breakPending_ = false;
    // The BIOS stores Ctrl-Break as the 0000h word before it calls 1Bh.
    PushKey(0, 0);
    if (Vector v = vectors_[0x1B]) v();
  }
  // A wait for another game is on the wall clock: never a quiet poll.
  if (ledger_ && waitingFor_ == nullptr) NotePoll(look);
}

}  // namespace quinta::machine
