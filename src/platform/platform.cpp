#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace quinta::platform {

namespace {
machine::Machine* bound = nullptr;
}

void Bind(machine::Machine* m) { bound = m; }

bool Bound() { return bound != nullptr; }

machine::Machine& M() {
  if (bound == nullptr) {
    std::fputs("platform used with no machine bound\n", stderr);
    std::abort();
  }
  return *bound;
}

}  // namespace quinta::platform
