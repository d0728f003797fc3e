#include "host/run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "host/outputs.h"
#include "machine/machine.h"
#include "util/printable.h"
#include "util/safe_file.h"

namespace quinta::host {

namespace {
// A script is a text a person or a recording writes: far below this.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;
}  // namespace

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
  if (o.finalShot) report(WritePicture(*o.finalShot, m.Frame(), &error));
  std::fputs(FinalRows(m).c_str(), stdout);
  std::fflush(stdout);
  return ok;
}

int LoadScript(const Options& o, std::vector<script::Command>& script) {
  if (o.script) {
    const std::string shown = util::Printable(o.script->string(), 200);
    // A script named on the command line may be a link; never a FIFO or a
    // device, which would keep the run waiting or reading for ever.
    const util::ReadResult file =
        util::ReadFileSafely(*o.script, kMaxScriptBytes, util::Links::Follow);
    if (!file.ok()) {
      std::fprintf(stderr, "quinta: %s\n", file.error.c_str());
      return 64;
    }
    script::ScriptError error;
    auto parsed = script::ParseScript(file.bytes, error);
    if (!parsed) {
      std::fprintf(stderr, "quinta: %s:%d: %s\n", shown.c_str(), error.line,
                   util::Printable(error.message, 200).c_str());
      return 64;
    }
    script = std::move(*parsed);
  }
  return 0;
}

int CheckOutputs(const Options& o, const std::vector<script::Command>& script) {
  std::string error;
  auto refuse = [&] {
    std::fprintf(stderr, "quinta: %s\n", error.c_str());
    return kCannotWrite;
  };
  const bool shots = std::any_of(script.begin(), script.end(), [](const script::Command& c) {
    return c.op == script::Op::Shot || c.op == script::Op::Text;
  });
  // First, as the run makes it: an output may be meant to go into it.
  if (shots) {
    std::error_code ec;
    std::filesystem::create_directories(o.shots, ec);
    if (!util::CheckWritable(o.shots / "shot", &error)) return refuse();
  }
  for (const auto* file : {&o.soundLog, &o.screenDump, &o.finalShot, &o.record}) {
    if (*file && !util::CheckWritable(**file, &error)) return refuse();
  }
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
  return ok || status != 0 ? status : kCannotWrite;
}

}  // namespace quinta::host
