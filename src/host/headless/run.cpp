#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/headless/headless.h"
#include "host/options.h"
#include "host/outputs.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace quinta::host {

int RunHeadless(const Options& options, ProgramBody program) {
  std::vector<headless::Command> script;
  if (options.script) {
    std::ifstream in(*options.script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "quinta: %s: cannot be read\n", options.script->c_str());
      return 64;
    }
    headless::ScriptError error;
    auto parsed = headless::ParseScript(text.str(), error);
    if (!parsed) {
      std::fprintf(stderr, "quinta: %s:%d: %s\n", options.script->c_str(), error.line,
                   error.message.c_str());
      return 64;
    }
    script = std::move(*parsed);
  }

  machine::Machine m(MachineConfig(options, false));
  headless::Pacing pacing;
  pacing.inputGapUs = static_cast<uint64_t>(options.inputGapMs) * 1000;
  pacing.idleLimitUs = static_cast<uint64_t>(options.idleLimitMs) * 1000;
  pacing.shots = options.shots;
  headless::HeadlessHost host(std::move(script), pacing);
  m.SetHost(&host);
  platform::Bind(&m);

  int status = 0;
  try {
    status = rt::RunProgram(program);
  } catch (const machine::HostStop& stop) {
    status = stop.status;
  }
  platform::Bind(nullptr);

  bool ok = WriteRunOutputs(options, m);
  if (options.record) {
    std::string lines;
    for (const auto& l : host.Recorded()) lines += l + '\n';
    std::string error;
    if (!WriteTextFile(*options.record, lines, &error)) {
      std::fprintf(stderr, "quinta: %s\n", error.c_str());
      ok = false;
    }
  }
  return ok || status != 0 ? status : 74;
}

}  // namespace quinta::host
