#include "app/app.h"

#include <cstdio>
#include <string>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "util/printable.h"

namespace quinta::app {

namespace {

constexpr int kRunTimeStop = 70;
constexpr int kNotSaved = 74;

// A score the program could not save is said once the run is over, on every
// way out; the status then says it too.
bool ReportNotSaved() {
  for (const std::string& file : dos::FilesNotSaved()) {
    std::fprintf(stderr, "quinta: the high scores were not saved: %s\n",
                 util::Printable(file, 200).c_str());
  }
  return !dos::FilesNotSaved().empty();
}

// The program's exit handlers end normally after a run-time stop, so the
// stop is named here, once the chain has run, on every way out.
bool ReportStop() {
  if (rt::FirstStop.code == 0) return false;
  std::fprintf(stderr, "quinta: %s\n", rt::DescribeStop(rt::FirstStop).c_str());
  return true;
}

}  // namespace

int Main(int argc, char** argv, ProgramBody body, std::string_view gameVersion,
         const std::vector<std::string>& pictures) {
  return host::HostMain(
      argc, argv,
      [body](machine::Machine& m) {
        const platform::ScopedBinding binding(m);
        int status = 0;
        try {
          status = rt::RunProgram(body);
        } catch (const machine::HostStop& stop) {
          ReportStop();  // a host's stop keeps its own status
          if (ReportNotSaved() && stop.status == 0) throw machine::HostStop{kNotSaved};
          throw;
        }
        if (ReportStop()) status = kRunTimeStop;
        if (ReportNotSaved() && status == 0) status = kNotSaved;
        return status;
      },
      gameVersion, pictures);
}

}  // namespace quinta::app
