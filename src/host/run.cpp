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

// A file's error ("PATH: reason") as the option that named the file: "--record
// PATH: cannot create it: reason".
std::string ByOption(const char* option, const std::filesystem::path& path, const char* doing,
                     const std::string& error) {
  const std::string shown = util::Printable(path.string(), 200);
  std::string why = error;
  if (why.rfind(shown + ": ", 0) == 0) why.erase(0, shown.size() + 2);
  return std::string(option) + " " + shown + ": " + doing + ": " + why;
}
}  // namespace

bool WriteRunOutputs(const Options& o, const machine::Machine& m) {
  bool ok = true;
  std::string error;
  auto report = [&](const char* option, const std::filesystem::path& path, bool written) {
    if (!written) {
      std::fprintf(stderr, "quinta: %s\n",
                   ByOption(option, path, "cannot write it", error).c_str());
      ok = false;
    }
  };
  if (o.soundLog)
    report("--sound-log", *o.soundLog,
           WriteTextFile(*o.soundLog, SoundLog(m.SpeakerLog()), &error));
  if (o.screenDump)
    report("--screen-dump", *o.screenDump, WriteTextFile(*o.screenDump, TextDump(m), &error));
  if (o.finalShot)
    report("--final-shot", *o.finalShot, WritePicture(*o.finalShot, m.Frame(), &error));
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
      std::fprintf(stderr, "quinta: --script %s\n", file.error.c_str());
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
  auto refuse = [&](const char* option, const std::filesystem::path& path,
                    const char* doing = "cannot create it") {
    std::fprintf(stderr, "quinta: %s\n", ByOption(option, path, doing, error).c_str());
    return kCannotWrite;
  };
  const bool shots = std::any_of(script.begin(), script.end(), [](const script::Command& c) {
    return c.op == script::Op::Shot || c.op == script::Op::Text;
  });
  // First, as the run makes it: an output may be meant to go into it.
  if (shots) {
    std::error_code ec;
    std::filesystem::create_directories(o.shots, ec);
    // The folder is named, not the trial file the check makes in it.
    if (!util::CheckWritable(o.shots / "shot", &error)) {
      if (ec) {
        error = ec.message();
        return refuse("--shots", o.shots);
      }
      error = error.substr(std::min(error.size(), error.rfind(": ") + 2));
      return refuse("--shots", o.shots, "cannot write into it");
    }
  }
  const std::pair<const char*, const std::optional<std::filesystem::path>*> files[] = {
      {"--sound-log", &o.soundLog},
      {"--screen-dump", &o.screenDump},
      {"--final-shot", &o.finalShot},
      {"--record", &o.record}};
  for (const auto& [option, file] : files) {
    if (*file && !util::CheckWritable(**file, &error)) return refuse(option, **file);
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
      std::fprintf(stderr, "quinta: %s\n",
                   ByOption("--record", *options.record, "cannot write it", error).c_str());
      ok = false;
    }
  }
  return ok || status != 0 ? status : kCannotWrite;
}

}  // namespace quinta::host
