#include "host/run.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/outputs.h"
#include "host/png.h"
#include "machine/machine.h"

namespace quinta::host {

bool WriteRunOutputs(const Options& o, const machine::Machine& m) {
  bool ok = true;
  std::string error;
  auto report = [&](bool written) {
    if (!written) {
      std::fprintf(stderr, "quinta: %s\n", error.c_str());
      ok = false;
    }
  };
  if (o.soundLog) report(WriteTextFile(*o.soundLog, SoundLog(m.SpeakerLog()), &error));
  if (o.screenDump) report(WriteTextFile(*o.screenDump, TextDump(m), &error));
  if (o.finalShot) report(WritePng(*o.finalShot, m.Frame(), &error));
  std::fputs(FinalRows(m).c_str(), stdout);
  std::fflush(stdout);
  return ok;
}

int LoadScript(const Options& o, std::vector<script::Command>& script) {
  if (!o.script) return 0;
  std::ifstream in(*o.script, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "quinta: %s: cannot be read\n", o.script->c_str());
    return 64;
  }
  script::ScriptError error;
  auto parsed = script::ParseScript(text.str(), error);
  if (!parsed) {
    std::fprintf(stderr, "quinta: %s:%d: %s\n", o.script->c_str(), error.line,
                 error.message.c_str());
    return 64;
  }
  script = std::move(*parsed);
  return 0;
}

int RunOn(machine::Machine& m, machine::Host& host, const Program& program) {
  m.SetHost(&host);
  int status = 0;
  try {
    status = program(m);
  } catch (const machine::HostStop& stop) {
    status = stop.status;
  }
  m.SetHost(nullptr);
  return status;
}

int FinishRun(const Options& options, const machine::Machine& m, int status,
              const std::string& recording) {
  bool ok = WriteRunOutputs(options, m);
  if (options.record) {
    std::string error;
    if (!WriteTextFile(*options.record, recording, &error)) {
      std::fprintf(stderr, "quinta: %s\n", error.c_str());
      ok = false;
    }
  }
  return ok || status != 0 ? status : 73;
}

}  // namespace quinta::host
