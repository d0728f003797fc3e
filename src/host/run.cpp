#include "host/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "host/outputs.h"
#include "host/png.h"
#include "machine/machine.h"
#include "util/printable.h"

namespace quinta::host {

namespace {
// A script is a text a person or a recording writes: far below this.
constexpr uintmax_t kMaxScriptBytes = uintmax_t{16} << 20;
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
  if (o.finalShot) report(WritePng(*o.finalShot, m.Frame(), &error));
  std::fputs(FinalRows(m).c_str(), stdout);
  std::fflush(stdout);
  return ok;
}

int LoadScript(const Options& o, std::vector<script::Command>& script) {
  if (!o.script) return 0;
  const std::string shown = util::Printable(o.script->string(), 200);
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "quinta: %s: %s\n", shown.c_str(), why.c_str());
    return 64;
  };
  // Only a regular file: a FIFO or a device would keep the run waiting or
  // reading for ever.
  struct stat st {};
  if (::stat(o.script->c_str(), &st) != 0) return refuse("cannot be read");
  if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > kMaxScriptBytes) return refuse("larger than 16 MB");
  const int fd = ::open(o.script->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse("cannot be read");
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Read to a bound, in case the file grows meanwhile.
  char buffer[65536];
  while (ok && text.size() <= kMaxScriptBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return refuse("cannot be read");
  if (text.size() > kMaxScriptBytes) return refuse("larger than 16 MB");
  script::ScriptError error;
  auto parsed = script::ParseScript(text, error);
  if (!parsed) {
    std::fprintf(stderr, "quinta: %s:%d: %s\n", shown.c_str(), error.line,
                 util::Printable(error.message, 200).c_str());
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
