#include "app/app.h"

#include <cstdio>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace quinta::app {

namespace {

constexpr int kRunTimeStop = 70;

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
        } catch (const machine::HostStop&) {
          ReportStop();  // a host's stop keeps its own status
          throw;
        }
        return ReportStop() ? kRunTimeStop : status;
      },
      gameVersion, pictures);
}

}  // namespace quinta::app
