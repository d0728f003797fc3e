// The headless host: the script engine alone at the machine's looks, and
// the run's outputs at its end.

#include "host/host.h"
#include "host/script/engine.h"
#include "machine/machine.h"

namespace quinta::host {

int RunHeadless(const Options& options, const Program& program) {
  std::vector<script::Command> commands;
  if (const int status = LoadScript(options, commands); status != 0) return status;

  machine::Machine m(MachineConfig(options, false));
  script::Pacing pacing;
  pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
  pacing.idleLimitUs = static_cast<uint64_t>(options.idleLimitMs) * 1000;
  pacing.shots = options.shots;
  if (options.timeLimitMs) pacing.timeLimitUs = static_cast<uint64_t>(*options.timeLimitMs) * 1000;
  script::ScriptEngine engine(std::move(commands), pacing);
  const int status = RunOn(m, engine, program);
  std::string recording;
  for (const auto& l : engine.Recorded()) recording += l + '\n';
  return FinishRun(options, m, status, recording);
}

}  // namespace quinta::host
