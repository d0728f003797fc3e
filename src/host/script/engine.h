// The script engine that every host uses: feeds a script into the machine
// at the program's looks at the keyboard and the mouse, and takes its
// pictures and dumps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "machine/machine.h"

namespace quinta::host::script {

struct Pacing {
  uint64_t inputGapUs = 100'000;
  uint64_t idleLimitUs = 10'000'000;
  std::filesystem::path shots = ".";
  uint64_t timeLimitUs = UINT64_MAX;  // of machine time, whatever the script waits
  // The run ends when the script has ended and the program's viewer stands
  // at the end of its game, or at the move that stopped it (status 65).
  bool endWithReplay = false;
};

// Whether the program's viewer has come to the end of its game or to the
// move that stopped it.
bool ReplayDone(const machine::Machine& m);

class ScriptEngine : public machine::Host {
 public:
  ScriptEngine(std::vector<Command> script, Pacing pacing);
  void OnLook(machine::Machine& m, machine::Look look) override;
  uint64_t QuietUntil(const machine::Machine& m, machine::Look look) const override;
  bool TellsQuiet() const override { return true; }

  // More commands after the script's (a window's live input while it records).
  void Append(std::vector<Command> more) {
    script_.insert(script_.end(), more.begin(), more.end());
  }

  // The script lines fed so far, for --record.
  const std::vector<std::string>& Recorded() const { return recorded_; }
  // What the program asked, one line at each change, in machine time:
  // "12.345 ask o=Oui n=Non", "... ask nothing".
  const std::vector<std::string>& Asked() const { return asked_; }
  bool ScriptOver() const { return next_ >= script_.size() && !held_; }

 private:
  bool AllTaken(const machine::Machine& m) const;
  uint64_t LastProgress(const machine::Machine& m) const;
  void Feed(machine::Machine& m, const Command& c);
  [[noreturn]] void Stop(int status, const std::string& message);

  std::vector<Command> script_;
  Pacing pacing_;
  size_t next_ = 0;
  uint64_t takenAt_ = 0;    // when the earlier input was all taken (or fed)
  uint64_t waitUntil_ = 0;  // end of the last `wait`
  bool held_ = false;       // buttons of a press or click not read yet
  std::vector<std::string> recorded_;
  std::vector<std::string> asked_;
  uint64_t askingSerial_ = 0;
};

}  // namespace quinta::host::script
