// The whole program in-process, watched at every look it makes, for what a
// script cannot catch: the pause frame between two of its steps (the
// animation never looks at the input), and the times of the screens that
// run on machine time.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "presentation/program.h"
#include "settings/settings.h"
#include "support/files.h"
#include "support/machine_fixture.h"
#include "support/reference.h"
#include "util/png.h"

namespace fs = std::filesystem;

namespace quinta::testing {
namespace {

// The test host's steps are the scripted input; its onLook watches every
// look before them.
class Moments : public BootedMachine {
 protected:
  void SetUp() override {
    drive = FreshTestFolder("quinta_moments_");
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
    host.idleLimitUs = 5'000'000;
  }
  void TearDown() override {
    BootedMachine::TearDown();
    if (!HasFailure()) fs::remove_all(drive);
  }

  int Run(machine::Adapter adapter = machine::Adapter::Vga, const std::string& commandLine = {}) {
    BootWith([&](machine::Config& c) {
      c.adapter = adapter;
      c.commandLine = commandLine;
    });
    rt::ResetRuntime();
    settings::ResetSettings();
    try {
      return rt::RunProgram(&presentation::ProgramMain);
    } catch (const machine::HostStop& stop) {
      return stop.status;
    }
  }
  // Start picture, title, about, rules page 1 and page 2.
  void ToGame() {
    for (int i = 0; i < 5; ++i) host.Enter();
  }
};

// Machine time in ms, as the tests state their figures.
double Ms(uint64_t us) {
  return static_cast<double>(us) / 1000.0;
}

// When the key fed after this step has been taken: the time the program
// took it, 0 before.
struct KeyTaken {
  uint64_t before = 0, at = 0;
  bool armed = false;
  void Arm(TestHost& h) {
    h.Do([this](machine::Machine& mm) {
      before = mm.LastKeyTaken();
      armed = true;
    });
  }
  void Watch(const machine::Machine& mm) {
    if (armed && at == 0 && mm.LastKeyTaken() != before) at = mm.LastKeyTaken();
  }
};

// The frame closes in by 68 steps, each drawn and then left for 200 ms: a
// delay looks at the clock every millisecond, so a run of looks 1 ms apart
// is one step's wait, whatever the drawing between them costs.
TEST_F(Moments, PauseFrameClosesInBy68StepsOf200Ms) {
  ToGame();
  KeyTaken esc;
  uint64_t bandAt = 0;
  bool shot = false;
  std::vector<uint64_t> clockLooks;
  esc.Arm(host);
  host.Esc();
  host.Do([&](machine::Machine& mm) { bandAt = mm.Now(); });
  host.Type("f").Enter().Type("n").Enter();
  host.onLook = [&](machine::Machine& mm, machine::Look look) {
    esc.Watch(mm);
    if (esc.at == 0 || bandAt != 0) return;
    if (look == machine::Look::Clock) clockLooks.push_back(mm.Now());
    // Half way through the 25th step's wait.
    if (!shot && mm.Now() >= esc.at + 5'100'000) {
      shot = true;
      const fs::path p = drive / "pause-frame.png";
      ASSERT_TRUE(util::WritePng(p, mm.Frame()));
      ExpectPictureMatchesReference(p, "game-pause-frame");
    }
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(shot);
  ASSERT_GT(bandAt, esc.at);
  std::vector<int> waits;
  for (size_t i = 0; i < clockLooks.size(); ++i) {
    if (i == 0 || clockLooks[i] - clockLooks[i - 1] != 1000) waits.push_back(0);
    ++waits.back();
  }
  EXPECT_EQ(waits, std::vector<int>(68, 200));
  EXPECT_GE(Ms(bandAt - esc.at), 68 * 200.0);
}

// The beep of Ctrl-Break, 500 Hz for 500 ms, then 500 ms of silence before
// the closing picture.
TEST_F(Moments, CtrlBreakBeepsHalfASecondThenWaitsHalfASecond) {
  ToGame();
  host.Do([](machine::Machine& mm) { mm.PressBreak(); });
  host.Wait(1200).Enter();
  uint64_t closingAt = 0;
  host.onLook = [&](machine::Machine& mm, machine::Look) {
    if (closingAt == 0 && mm.VideoMode() == 0x13) closingAt = mm.Now();
  };
  EXPECT_EQ(Run(), 0);
  const auto& log = m_->SpeakerLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].on);
  EXPECT_EQ(log[0].hz, 500u);
  EXPECT_FALSE(log[1].on);
  EXPECT_NEAR(Ms(log[1].us - log[0].us), 500.0, 1.0);
  ASSERT_GT(closingAt, log[1].us);
  EXPECT_GE(Ms(closingAt - log[1].us), 500.0);
  EXPECT_LT(Ms(closingAt - log[1].us), 510.0) << Ms(closingAt - log[1].us);
}

// The start picture's cycling: palette 0, backgrounds 8 to 15 and 0 to 15,
// palette 1, the same backgrounds; a look at the keyboard per step and no
// pause, so a cycle of 64 steps lasts what 64 looks and 48 changes cost.
TEST_F(Moments, StartPictureCyclesItsColoursWithoutPause) {
  struct Change {
    uint64_t at;
    int looks;  // keyboard looks before it
    int palette, background;
    bool operator==(const Change& o) const {
      return palette == o.palette && background == o.background;
    }
  };
  std::vector<Change> changes;
  int looks = 0;
  host.Wait(400);
  host.Enter();
  host.Do([](machine::Machine& mm) { mm.PressBreak(); });
  host.Wait(1200).Enter();
  host.onLook = [&](machine::Machine& mm, machine::Look look) {
    if (mm.VideoMode() != 4 || changes.size() > 200) return;
    if (changes.empty() || changes.back().palette != mm.CgaPalette() ||
        changes.back().background != mm.CgaBackground())
      changes.push_back({mm.Now(), looks, mm.CgaPalette(), mm.CgaBackground()});
    looks += look == machine::Look::Keyboard;
  };
  EXPECT_EQ(Run(), 0);
  // Palette 0 keeps the last background (15), palette 1 too.
  std::vector<Change> cycle{{0, 0, 0, 15}};
  for (int palette = 0; palette < 2; ++palette) {
    if (palette == 1) cycle.push_back({0, 0, 1, 15});
    for (int b : {8, 9, 10, 11, 12, 13, 14, 15}) cycle.push_back({0, 0, palette, b});
    for (int b = 0; b < 16; ++b) cycle.push_back({0, 0, palette, b});
  }
  // The first cycle seen whole starts at a selection of palette 0 after 1.
  size_t first = 1;
  while (first < changes.size() &&
         !(changes[first].palette == 0 && changes[first - 1].palette == 1))
    ++first;
  ASSERT_LE(first + cycle.size() + 1, changes.size());
  const std::vector<Change> seen(changes.begin() + first, changes.begin() + first + cycle.size());
  EXPECT_EQ(seen, cycle);
  const Change& next = changes[first + cycle.size()];
  EXPECT_EQ(next, cycle.front());
  EXPECT_EQ(next.looks - changes[first].looks, 64);  // a look per step
  const uint64_t period = next.at - changes[first].at;
  RecordProperty("cycle_us", std::to_string(period));
  std::cout << "start picture cycle: " << Ms(period) << " ms\n";
  // No delay anywhere in the cycle: well under a millisecond a step.
  EXPECT_LT(Ms(period), 64.0);
}

// A lap of the about screen: the keyboard and the mouse are looked at once
// per lap, every lap as long as the one before (the drawing of 18 tiles).
// Its length is pinned by the about screen's reference at a fixed moment.
TEST_F(Moments, AboutScreenLooksAtTheInputOncePerLap) {
  std::vector<uint64_t> lapEnds;
  host.Enter().Enter();
  bool keyIn = false;
  host.Wait(1500);
  host.Do([&](machine::Machine&) { keyIn = true; });
  host.Enter();  // ends the about screen at the end of its lap
  host.Do([](machine::Machine& mm) { mm.PressBreak(); });
  host.Wait(1200).Enter();
  host.onLook = [&](machine::Machine& mm, machine::Look look) {
    // The about screen is the only 640 x 350 screen after the title on a VGA.
    const bool about = mm.VideoMode() == 0x10;
    if (about && !keyIn && look == machine::Look::Keyboard) lapEnds.push_back(mm.Now());
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(lapEnds.size(), 4u);
  const uint64_t lap = lapEnds[2] - lapEnds[1];
  RecordProperty("lap_us", std::to_string(lap));
  std::cout << "about screen lap: " << Ms(lap) << " ms\n";
  for (size_t i = 2; i + 1 < lapEnds.size(); ++i)
    EXPECT_NEAR(Ms(lapEnds[i + 1] - lapEnds[i]), Ms(lap), Ms(lap) / 50) << "lap " << i;
}

// The text screens a run ends on, pictured after the end at machine times
// chosen inside each phase of the cursor's blink, blinking text lit: the
// run's own end lands in whichever phase its timing gives.
struct EndScreen {
  const char* name;  // of the references, with -cursor-on and -cursor-off
  machine::Adapter adapter;
  const char* commandLine;
  bool viaRules;  // through the rules and the closing picture, else /? at once
};
void PrintTo(const EndScreen& e, std::ostream* os) {
  *os << e.name;
}

// The middle of the first 20 ms from `from` on in the wanted phase.
uint64_t InBlinkPhase(uint64_t from, bool cursorOn) {
  auto fits = [cursorOn](uint64_t t) {
    return ((t / machine::kCursorBlinkUs) % 2 == 0) == cursorOn &&
           (t / machine::kTextBlinkUs) % 2 == 0;
  };
  uint64_t t = from;
  while (!fits(t) || !fits(t + 20'000)) t += 1000;
  return t + 10'000;
}

class EndScreens : public Moments, public ::testing::WithParamInterface<EndScreen> {};

TEST_P(EndScreens, ShowTheCursorOnAndOff) {
  const EndScreen& e = GetParam();
  if (e.viaRules) {
    host.Enter().Enter().Enter().Enter();  // start picture, title, about, rules page 1
    host.Key(0x2D, 0x18);                  // Ctrl-X on page 2
  }
  host.Enter();  // the closing picture
  ASSERT_EQ(Run(e.adapter, e.commandLine), 0);
  ASSERT_TRUE(host.Done());
  for (const bool on : {true, false}) {
    m_->Advance(InBlinkPhase(m_->Now(), on) - m_->Now());
    const std::string name = std::string(e.name) + (on ? "-cursor-on" : "-cursor-off");
    const fs::path p = drive / (name + ".png");
    ASSERT_TRUE(util::WritePng(p, m_->Frame()));
    ExpectPictureMatchesReference(p, name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Text, EndScreens,
    ::testing::Values(EndScreen{"farewell-vga", machine::Adapter::Vga, "", true},
                      EndScreen{"farewell-ega", machine::Adapter::Ega, "", true},
                      EndScreen{"quit-at-once", machine::Adapter::Vga, "/?", false}),
    [](const auto& test) {
      std::string n = test.param.name;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

}  // namespace
}  // namespace quinta::testing
