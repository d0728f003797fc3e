// The window host linked into the program itself (tests, benchmarks).
#include "host/host.h"
#include "host/window/window.h"

namespace quinta::host {

int RunWindowed(const Options& options, const Program& program) {
  return window::Run(options, program);
}

}  // namespace quinta::host
