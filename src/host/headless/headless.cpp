// The headless host: the script engine alone at the machine's looks, and
// the run's outputs at its end.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/host.h"
#include "host/script/engine.h"
#include "machine/machine.h"

namespace quinta::host {

int RunHeadless(const Options& options, const Program& program) {
  std::vector<script::Command> commands;
  if (const int status = LoadScript(options, commands); status != 0) return status;
  if (const int status = CheckOutputs(options, commands); status != 0) return status;

  machine::Config config = MachineConfig(options, false);
  // QUINTA_EVERY_POLL=1 runs every poll of the program at the machine's
  // pace, to compare with the run that passes over them (the same run).
  const char* every = std::getenv("QUINTA_EVERY_POLL");
  config.passQuietPolls = every == nullptr || std::string_view(every) != "1";
  // Nobody may close a headless run: a wait for another game's hold on the
  // table gives up after the idle limit, in wall-clock time.
  config.lockWaitMs = static_cast<uint64_t>(options.idleLimitMs);
  machine::Machine m(std::move(config));
  script::Pacing pacing;
  pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
  pacing.idleLimitUs = static_cast<uint64_t>(options.idleLimitMs) * 1000;
  pacing.shots = options.shots;
  pacing.endWithReplay = options.replay.has_value();
  if (options.timeLimitMs) pacing.timeLimitUs = static_cast<uint64_t>(*options.timeLimitMs) * 1000;
  script::ScriptEngine engine(std::move(commands), pacing);
  const int status = RunOn(m, engine, program);
  // QUINTA_ANSWERS_LOG=FILE writes there what the program asked, and when.
  if (const char* log = std::getenv("QUINTA_ANSWERS_LOG"); log != nullptr && *log != '\0') {
    if (std::FILE* f = std::fopen(log, "w")) {
      for (const auto& l : engine.Asked()) std::fprintf(f, "%s\n", l.c_str());
      std::fclose(f);
    }
  }
  std::string recording;
  for (const auto& l : engine.Recorded()) recording += l + '\n';
  return FinishRun(options, m, status, recording);
}

}  // namespace quinta::host
