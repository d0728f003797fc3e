// Recording in the window. The player's input goes into the machine through
// the script engine, as the script lines it is written as, so that a replay
// of the file takes every input at the very look at which the live run took
// it: a `wait` goes before each input that came later than the engine's own
// pacing would have fed it, and the input is held until that wait's end.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/script/engine.h"
#include "machine/machine.h"

namespace quinta::host::window {

class LiveRecorder {
 public:
  explicit LiveRecorder(script::ScriptEngine& engine) : engine_(engine) {}

  // Live input, as one script line ("key a", "break", "press left").
  // False when the line is not one the script language has.
  bool Input(const std::string& line);
  // The pointer moved: coalesced with a move that is still waiting.
  void Move(int x, int y);
  // A button went down or up at (x, y); a quick press and release is a click.
  void Button(int x, int y, uint8_t bit, bool down, uint64_t wallUs);

  // Runs the engine at every look of the program, in place of calling it.
  void OnLook(machine::Machine& m, machine::Look look, uint64_t wallUs);

  // Nothing of the player's is still waiting to go in.
  bool Idle() const;
  // The script that replays the run (lines fed up to a stop included).
  std::string Script();

 private:
  struct Pending {
    std::string line;
    bool move = false;
    bool press = false;  // not yet released: may still become a click
    int x = 0, y = 0;
    uint8_t bit = 0;
    uint64_t downWall = 0;
  };
  void TakeFed(machine::Machine& m);
  static std::string ButtonName(uint8_t bit);

  script::ScriptEngine& engine_;
  std::deque<Pending> queue_;
  std::vector<std::string> lines_;
  size_t seen_ = 0;  // engine lines already in lines_
  bool started_ = false;
  uint64_t scriptWaitEnd_ = 0;  // a script's `wait` still running
  uint64_t waitStart_ = 0;      // where a `wait` before the next input counts from
  bool due_ = false;
  uint64_t dueAt_ = 0;
  uint64_t dueMs_ = 0;
  int lastX_ = -1, lastY_ = -1;
};

}  // namespace quinta::host::window
