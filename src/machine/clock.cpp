// The clock: what each step costs at the configured speed, and the time of
// day the machine powers on at.
#include <chrono>
#include <cmath>
#include <ctime>

#include "machine/machine.h"

namespace quinta::machine {

namespace {

uint32_t LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return static_cast<uint32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + ms / 10);
}

}  // namespace

Costs Costs::Period486() {
  Costs c;
  auto set = [&c](Cost what, double cost) { c.us[static_cast<size_t>(what)] = cost; };
  set(Cost::BiosCall, 10.0);  // INT 10h / 16h entry, dispatch and return through the ROM
  set(Cost::DosCall, 50.0);   // INT 21h: a mode switch into the kernel and its checks
  set(Cost::DosByte, 0.5);    // cached disk data, about 2 MB/s
  set(Cost::MouseCall, 20.0);
  set(Cost::GraphCall, 1.5);  // far call, viewport clipping and colour set-up
  set(Cost::Pixel, 0.2);      // one local-bus video memory access with plane set-up
  set(Cost::TextCell, 1.0);   // a cell through direct video writes
  // About 80 cycles: 16-bit code that keeps its variables in memory.
  set(Cost::LoopStep, 1.2);
  return c;
}

void Machine::StartClock() {
  costs_ = Costs::Period486();
  if (config_.speed > 0 && config_.speed != 1.0) {
    for (auto& us : costs_.us) us /= config_.speed;
  }
  for (size_t i = 0; i < costPs_.size(); ++i) {
    costPs_[i] = static_cast<uint64_t>(std::llround(costs_.us[i] * kPsPerUs));
  }
  startTimeOfDay_ = config_.realClock ? LocalTimeOfDay() : 12u * 60 * 60 * 100;
}

}  // namespace quinta::machine
