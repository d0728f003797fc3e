// The mouse: its place, and buttons pressed and released as the driver reads them.
#include <algorithm>

#include "machine/machine.h"

namespace quinta::machine {

// Holds the pointer position and button state, with each press stamped by read count and time, so
// that ReleaseButtons can defer clearing a bit until ReadButtons has seen it or a hold time has
// passed.
void Machine::MoveMouse(int x, int y) {
  if (x != mouseX_ || y != mouseY_) Changed();
  mouseX_ = x;
  mouseY_ = y;
}

void Machine::PressButtons(uint8_t bits) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if ((bits & (1u << i)) == 0) continue;
    // A new press cancels a release still pending on the same button.
    presses_[i] = {buttonReads_, now_, false, kHoldUntilRead};
  }
  buttons_ |= bits & 0x03;
  Changed();
}

void Machine::ReleaseButtons(uint8_t bits, uint64_t holdUs) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    // Only buttons that are down can be released.
    if ((bits & buttons_ & (1u << i)) == 0) continue;
    presses_[i].releasing = true;
    presses_[i].holdUs = holdUs;
    Changed();
  }
  ApplyReleases();
}

void Machine::ApplyReleases() {
  for (size_t i = 0; i < presses_.size(); ++i) {
    ButtonPress& p = presses_[i];
    if (!p.releasing) continue;
    // With readsAt 5, the first read makes the count 6 and lets the bit drop; unread, it drops
    // once holdUs has passed.
    if (buttonReads_ != p.readsAt || now_ - p.at >= p.holdUs) {
      buttons_ &= static_cast<uint8_t>(~(1u << i));
      p.releasing = false;
      Changed();
    }
  }
}

uint8_t Machine::ReadButtons() {
  ++buttonReads_;
  return buttons_;
}

bool Machine::ReleasePending() const {
  return std::any_of(presses_.begin(), presses_.end(),
                     [](const ButtonPress& p) { return p.releasing; });
}

bool Machine::PressUnread() const {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if ((buttons_ & (1u << i)) != 0 && presses_[i].readsAt == buttonReads_) return true;
  }
  return false;
}

}  // namespace quinta::machine
