#include "app/app.h"

#include "host/host.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace quinta::app {

namespace {

// Unbinds on every way out, a host's stop included: the files the program
// left open are closed with it.
struct Binding {
  explicit Binding(machine::Machine& m) { platform::Bind(&m); }
  ~Binding() { platform::Bind(nullptr); }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
};

}  // namespace

int Main(int argc, char** argv, ProgramBody body) {
  return host::HostMain(argc, argv, [body](machine::Machine& m) {
    const Binding binding(m);
    return rt::RunProgram(body);
  });
}

}  // namespace quinta::app
