#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/runtime/runtime.h"

namespace quinta::platform {

namespace {
machine::Machine* bound = nullptr;
}

// A new machine is a freshly started PC: every service starts over on it.
void Bind(machine::Machine* m) {
  if (bound != nullptr && m != bound) dos::CloseAll();
  bound = m;
  // The graphics library needs no machine to start over; the others read it.
  graph::ResetGraphics();
  if (m == nullptr) return;
  bios::ResetState();
  dos::ResetState();
  mousedrv::ResetState();
  crt::ResetState();
  rt::ResetRuntime();
}

bool Bound() {
  return bound != nullptr;
}

machine::Machine& M() {
  if (bound == nullptr) {
    std::fputs("platform used with no machine bound\n", stderr);
    std::abort();
  }
  return *bound;
}

}  // namespace quinta::platform
