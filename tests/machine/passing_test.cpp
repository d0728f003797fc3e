// Polling that the host does not answer is passed over at once: the run
// must be the same as the one that makes every look, to the microsecond.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

using quinta::machine::Config;
using quinta::machine::Cost;
using quinta::machine::Host;
using quinta::machine::Look;
using quinta::machine::Machine;

// Types a key at each of its times, at the first keyboard look from then on;
// says when it next would.
class KeyAtTimes : public Host {
 public:
  explicit KeyAtTimes(std::vector<uint64_t> times) : times_(std::move(times)) {}
  void OnLook(Machine& m, Look look) override {
    ++looks;
    if (look == Look::Keyboard && next_ < times_.size() && m.Now() >= times_[next_]) {
      m.PushKey(0x1C, 13);
      fedAt.push_back(m.Now());
      ++next_;
    }
  }
  uint64_t QuietUntil(const Machine&, Look look) const override {
    if (look != Look::Keyboard) return kNever;
    return next_ < times_.size() ? times_[next_] : kNever;
  }
  bool TellsQuiet() const override { return true; }
  std::vector<uint64_t> fedAt;
  int looks = 0;

 private:
  std::vector<uint64_t> times_;
  size_t next_ = 0;
};

struct Lap {
  const char* name;
  void (*poll)(Machine&);
  bool passesMost;  // a clock read every few laps ends each stretch early
};

// Polling loops of the kinds the program has, until three keys are taken.
const Lap kLaps[] = {
    {"keyboard alone",
     [](Machine& m) {
       m.Charge(Cost::BiosCall);
       m.LookAt(Look::Keyboard);
     },
     true},
    {"mouse then keyboard, fractions of a microsecond",
     [](Machine& m) {
       m.Charge(Cost::MouseCall);
       m.LookAt(Look::Mouse);
       m.ReadButtons();
       m.Charge(Cost::LoopStep, 3);
       m.Charge(Cost::BiosCall);
       m.LookAt(Look::Keyboard);
     },
     true},
    {"a wait, the clock read, the keyboard",
     [](Machine& m) {
       const uint64_t quiet = m.QuietSteps(Look::Clock, 1000, 7);
       m.Advance(quiet * 1000);
       for (uint64_t i = quiet; i < 7; ++i) {
         m.Advance(1000);
         m.LookAt(Look::Clock);
       }
       m.Charge(Cost::DosCall);
       m.LookAt(Look::Clock);
       m.TimeReadUntil((m.Now() / 54925 + 1) * 54925);
       m.Charge(Cost::BiosCall);
       m.LookAt(Look::Keyboard);
     },
     false},
};

struct Played {
  std::vector<uint64_t> fedAt, takenAt;
  uint64_t end = 0, reads = 0;
  int looks = 0;
};

Played Play(const Lap& lap, bool pass) {
  Config config;
  config.passQuietPolls = pass;
  Machine m(config);
  KeyAtTimes host({150'000, 150'010, 2'345'678});
  m.SetHost(&host);
  Played run;
  while (run.takenAt.size() < 3) {
    lap.poll(m);
    if (m.KeyWaiting()) {
      m.PopKey();
      run.takenAt.push_back(m.Now());
    }
  }
  run.fedAt = host.fedAt;
  run.end = m.Now();
  run.reads = m.ButtonReads();
  run.looks = host.looks;
  return run;
}

TEST(Passing, EveryLapKindKeepsTheTimesOfTheRunThatLooksEveryTime) {
  for (const Lap& lap : kLaps) {
    SCOPED_TRACE(lap.name);
    const Played every = Play(lap, false);
    const Played passed = Play(lap, true);
    EXPECT_EQ(passed.fedAt, every.fedAt);
    EXPECT_EQ(passed.takenAt, every.takenAt);
    EXPECT_EQ(passed.end, every.end);
    EXPECT_EQ(passed.reads, every.reads);
    EXPECT_LT(passed.looks * (lap.passesMost ? 20 : 2), every.looks);
  }
}

TEST(Passing, AChangeEveryFewLapsIsNeverTakenForAWait) {
  // A palette cycled every eighth lap, as the start picture does.
  for (const bool pass : {false, true}) {
    Config config;
    config.passQuietPolls = pass;
    Machine m(config);
    KeyAtTimes host({1'000'000});
    m.SetHost(&host);
    int laps = 0;
    while (!m.KeyWaiting()) {
      if (++laps % 8 == 0) m.SetBorder(static_cast<uint8_t>(laps));
      m.Charge(Cost::BiosCall);
      m.LookAt(Look::Keyboard);
    }
    EXPECT_EQ(laps, 100'000) << "passing " << pass;
  }
}

TEST(Passing, AHostThatCannotTellGetsEveryLook) {
  struct Counting : Host {
    int looks = 0;
    void OnLook(Machine&, Look) override { ++looks; }
  } host;
  Machine m;
  m.SetHost(&host);
  for (int i = 0; i < 1000; ++i) m.LookAt(Look::Keyboard);
  EXPECT_EQ(host.looks, 1000);
  EXPECT_EQ(m.QuietSteps(Look::Clock, 1000, 50), 0u);
}

// A release waits for the driver's read: a wait that reads nothing passes
// over it, and after the read the next look applies it.
TEST(Passing, AReleaseWaitsForTheRead) {
  KeyAtTimes host({1'000'000});
  Machine m;
  m.SetHost(&host);
  m.PressButtons(1);
  m.ReleaseButtons(1);
  EXPECT_EQ(m.QuietSteps(Look::Clock, 1000, 50), 50u);
  m.ReadButtons();
  EXPECT_EQ(m.QuietSteps(Look::Clock, 1000, 50), 0u);
  m.LookAt(Look::Mouse);
  EXPECT_EQ(m.Buttons(), 0);
  EXPECT_EQ(m.QuietSteps(Look::Clock, 1000, 50), 50u);
}

}  // namespace
