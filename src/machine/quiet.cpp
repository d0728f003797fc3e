// Quiet laps: the looks of a polling loop that nothing answers, passed over
// at once.
#include <algorithm>

#include "machine/machine.h"

namespace quinta::machine {

uint64_t Machine::MachineDue(bool reads) const {
  uint64_t due = breakPending_ ? 0 : Host::kNever;
  for (const ButtonPress& p : presses_) {
    if (!p.releasing) continue;
    // A release waits for the driver's read of the buttons, or its hold.
    if (reads || buttonReads_ != p.readsAt) return 0;
    if (p.holdUs != kHoldUntilRead) due = std::min(due, p.at + p.holdUs);
  }
  return due;
}

uint64_t Machine::QuietSteps(Look look, uint64_t stepUs, uint64_t most) {
  polls_.looks |= static_cast<uint8_t>(1u << static_cast<unsigned>(look));
  if (!ledger_ || stepUs == 0) return 0;
  const uint64_t due = std::min(host_->QuietUntil(*this, look), MachineDue(false));
  // Step k looks at now + k * step; it is quiet while that is before `due`.
  if (due <= now_ + stepUs) return 0;
  return std::min(most, (due - now_ - 1) / stepUs);
}

// A program that polls the keyboard, the mouse or the clock repeats a lap of
// looks. Once the last laps were the same and nothing changed in them, the
// laps to come are the same too until the host or the machine does
// something: they are passed over at once, each charged as it would have
// been. The lap must have repeated for a while first, so that a loop that
// changes something only every few laps (a palette cycle) is never taken
// for one that waits.
void Machine::NotePoll(Look look) {
  Polls& p = polls_;
  const uint64_t nowPs = NowPs();
  Poll poll;
  poll.ps = nowPs - p.lastPs;
  poll.changes = Changes();
  poll.reads = buttonReads_ - p.lastReads;
  poll.readUntil = readUntil_;
  poll.looks = static_cast<uint8_t>(p.looks | (1u << static_cast<unsigned>(look)));
  p.lastPs = nowPs;
  p.lastReads = buttonReads_;
  p.looks = 0;
  readUntil_ = Host::kNever;

  const uint64_t at = p.count++;
  p.ring[at % Polls::kSize] = poll;
  for (size_t lap = 1; lap <= Polls::kLongest; ++lap) {
    p.same[lap] = at >= lap && p.ring[(at - lap) % Polls::kSize] == poll ? p.same[lap] + 1 : 0;
  }
  for (size_t lap = 1; lap <= Polls::kLongest; ++lap) {
    // At least 16 looks and four laps the same.
    if (p.same[lap] + lap < std::max<size_t>(16, 4 * lap)) continue;
    PassQuietLaps(lap);
    return;
  }
}

void Machine::PassQuietLaps(size_t lap) {
  Polls& p = polls_;
  const uint64_t last = p.count - 1;
  uint64_t lapPs = 0, reads = 0;
  for (size_t i = 0; i < lap; ++i) reads += p.ring[(last - i) % Polls::kSize].reads;
  const uint64_t machineDue = MachineDue(reads > 0);
  std::array<uint64_t, Polls::kLongest> dueAt{};  // of each look of the lap, in ps
  std::array<uint64_t, Polls::kLongest> endPs{};  // each look's offset in the lap
  for (size_t i = 0; i < lap; ++i) {
    // The looks to come, in order: those of the last lap again.
    const Poll& poll = p.ring[(last - lap + 1 + i) % Polls::kSize];
    lapPs += poll.ps;
    endPs[i] = lapPs;
    uint64_t due = std::min(machineDue, poll.readUntil);
    for (unsigned kind = 0; kind < 4; ++kind) {
      if (poll.looks & (1u << kind)) {
        due = std::min(due, host_->QuietUntil(*this, static_cast<Look>(kind)));
      }
    }
    dueAt[i] = due >= Host::kNever / kPsPerUs ? Host::kNever : due * kPsPerUs;
  }
  if (lapPs == 0) return;
  // No more than an hour at once: a lap that nothing ever answers goes on
  // from there.
  const uint64_t nowPs = NowPs();
  uint64_t laps = 3'600'000'000ull * kPsPerUs / lapPs;
  for (size_t i = 0; i < lap; ++i) {
    // Look i of lap k (from 0) comes at now + k * lapPs + endPs[i]; it
    // must come before its due time.
    if (dueAt[i] <= nowPs + endPs[i]) return;
    laps = std::min(laps, (dueAt[i] - nowPs - endPs[i] - 1) / lapPs + 1);
  }
  const uint64_t ps = subUs_ + laps * lapPs;
  now_ += ps / kPsPerUs;
  subUs_ = ps % kPsPerUs;
  buttonReads_ += laps * reads;
  p.lastPs = NowPs();
  p.lastReads = buttonReads_;
}

}  // namespace quinta::machine
