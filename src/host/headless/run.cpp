
/*
 * Runs the program under a script without a window. A script that fails to load ends the run
 * early; otherwise the machine and the host are built, and FinishRun gets the run's status and the
 * recorded commands, one a line.
 */
#include "host/headless/headless.h"
#include "host/options.h"
#include "host/outputs.h"

namespace quinta::host {

int RunHeadless(const Options& options, ProgramBody program) {
  std::vector<headless::Command> script;
  if (const int status = LoadScript(options, script); status != 0) return status;

  machine::Machine m(MachineConfig(options, false));
  headless::Pacing pacing;
  pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
  pacing.idleLimitUs = static_cast<uint64_t>(options.idleLimitMs) * 1000;
  pacing.shots = options.shots;
  headless::HeadlessHost host(std::move(script), pacing);
  const int status = RunProgramOn(m, host, program);
  std::string recording;
  for (const auto& l : host.Recorded()) recording += l + '\n';
  return FinishRun(options, m, status, recording);
}

}  // namespace quinta::host
