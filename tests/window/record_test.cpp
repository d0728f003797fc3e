// A live recording replays exactly: inputs given at odd moments go in, live,
// at the very looks at which the script engine feeds the recorded file.
#include "host/window/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/engine.h"
#include "host/script/script.h"
#include "machine/machine.h"

namespace quinta::host::window {
namespace {

using machine::Look;
using machine::Machine;

// What the program saw, and when: keys taken, buttons read.
struct Seen {
  std::vector<std::string> events;
};

// A polling program with uneven costs: key checks, mouse reads, and delays
// in whole milliseconds, as the real one does between its looks.
void Program(Machine& m, Seen& seen) {
  uint8_t buttons = 0;
  for (uint32_t i = 0; seen.events.size() < 200 && i < 4'000'000; ++i) {
    m.Charge(machine::Cost::BiosCall);
    m.LookAt(Look::Keyboard);
    if (m.KeyWaiting()) {
      seen.events.push_back(std::to_string(m.Now()) + " key " + std::to_string(m.PopKey()));
      m.KeyTaken();
    }
    if (i % 3 == 0) {
      m.Charge(machine::Cost::MouseCall);
      m.LookAt(Look::Mouse);
      m.ReadButtons();
      if (m.Buttons() != buttons) {
        buttons = m.Buttons();
        seen.events.push_back(std::to_string(m.Now()) + " buttons " + std::to_string(buttons) +
                              " at " + std::to_string(m.MouseX()) + "," +
                              std::to_string(m.MouseY()));
      }
    }
    if (i % 1000 == 999) {
      m.Advance(1000);
      m.LookAt(Look::Clock);
    }
  }
}

script::Pacing Gap() {
  script::Pacing p;
  p.inputGapUs = 100'000;
  p.idleLimitUs = 60'000'000;
  return p;
}

// The player acts at machine times, as the window would see its events.
struct Act {
  uint64_t us;
  std::string what;  // a script line, or "down X Y", "up X Y", "to X Y"
};

// A host of its own, not the test host: it wraps the real script engine and
// recorder under test, fed as the window feeds them.
class LiveHost : public machine::Host {
 public:
  LiveHost(std::vector<Act> acts, std::vector<script::Command> script)
      : engine(std::move(script), Gap()), recorder(engine), acts_(std::move(acts)) {}
  void OnLook(Machine& m, Look look) override {
    // A wall clock that runs with the machine's, a little behind.
    const uint64_t wall = m.Now() + 5000;
    while (next_ < acts_.size() && acts_[next_].us <= m.Now()) {
      const std::string& w = acts_[next_].what;
      int x = 0, y = 0;
      if (std::sscanf(w.c_str(), "down %d %d", &x, &y) == 2) {
        recorder.Button(x, y, 1, true, wall);
      } else if (std::sscanf(w.c_str(), "up %d %d", &x, &y) == 2) {
        recorder.Button(x, y, 1, false, wall);
      } else if (std::sscanf(w.c_str(), "to %d %d", &x, &y) == 2) {
        recorder.Move(x, y);
      } else {
        EXPECT_TRUE(recorder.Input(w)) << w;
      }
      ++next_;
    }
    recorder.OnLook(m, look, wall);
  }
  script::ScriptEngine engine;
  LiveRecorder recorder;

 private:
  std::vector<Act> acts_;
  size_t next_ = 0;
};

std::vector<script::Command> Parsed(const std::string& script) {
  script::ScriptError error;
  auto commands = script::ParseScript(script, error);
  EXPECT_TRUE(commands) << error.line << ": " << error.message;
  return commands ? *commands : std::vector<script::Command>{};
}

// `script` in: what a --script gives first; out: the recording.
Seen RunLive(const std::vector<Act>& acts, std::string& script) {
  Machine m;
  LiveHost host(acts, Parsed(script));
  m.SetHost(&host);
  Seen seen;
  try {
    Program(m, seen);
  } catch (const machine::HostStop&) {
    seen.events.push_back(std::to_string(m.Now()) + " stop");
  }
  script = host.recorder.Script();
  return seen;
}

Seen RunReplay(const std::string& script) {
  Machine m;
  script::ScriptEngine host(Parsed(script), Gap());
  m.SetHost(&host);
  Seen seen;
  try {
    Program(m, seen);
  } catch (const machine::HostStop&) {
    seen.events.push_back(std::to_string(m.Now()) + " stop");
  }
  return seen;
}

TEST(LiveRecorder, TheReplayTakesEveryInputAtTheSameMoment) {
  const std::vector<Act> acts = {
      {1'234'567, "key a"},      // after a pause
      {1'300'001, "key b"},      // typed ahead of the pacing
      {1'300'002, "key enter"},  // and more
      {2'000'333, "to 10 20"},   // the pointer, then a quick click there
      {2'000'777, "to 11 21"},
      {2'100'000, "down 11 21"},
      {2'150'000, "up 11 21"},
      {3'456'789, "down 300 100"},  // a click somewhere else: no move of its own
      {3'500'000, "up 300 100"},
      {4'000'000, "down 5 5"},  // held a long time: a press, then a
                                // release
      {4'900'000, "up 5 5"},
      {5'555'555, "type \xC3\xA9"},  // é, typed
      {6'000'000, "break"},
      {7'777'777, "quit"},
  };
  std::string script;  // no --script
  const Seen live = RunLive(acts, script);
  ASSERT_FALSE(live.events.empty());
  EXPECT_EQ(live.events.back().substr(live.events.back().find(' ')), " stop") << script;
  // Everything went in, in order.
  EXPECT_NE(script.find("key a\n"), std::string::npos) << script;
  EXPECT_NE(script.find("click 11 21 left\n"), std::string::npos) << script;
  EXPECT_NE(script.find("click 300 100 left\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("move 300 100"), std::string::npos) << script;
  EXPECT_NE(script.find("press left\n"), std::string::npos) << script;
  EXPECT_NE(script.find("release\n"), std::string::npos) << script;
  EXPECT_NE(script.find("wait "), std::string::npos) << script;

  const Seen replay = RunReplay(script);
  EXPECT_EQ(replay.events, live.events) << script;
}

// With --script in the window, the player's input comes after the script's,
// and the recording holds both.
TEST(LiveRecorder, AfterAScriptTheReplayIsExactToo) {
  std::string script = "key x\nwait 700\n";
  const Seen live =
      RunLive({{300'000, "key y"}, {1'900'000, "key z"}, {2'500'000, "quit"}}, script);
  EXPECT_EQ(script.rfind("key x\nwait 700\n", 0), 0u) << script;
  ASSERT_EQ(live.events.size(), 4u) << script;
  const Seen replay = RunReplay(script);
  EXPECT_EQ(replay.events, live.events) << script;
}

}  // namespace
}  // namespace quinta::host::window
