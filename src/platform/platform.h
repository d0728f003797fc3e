// The platform libraries act on one machine, bound by the composition root
// before the program starts. The program never binds: it sees only the
// libraries.
#pragma once

namespace quinta::machine {
class Machine;
}  // namespace quinta::machine

namespace quinta::platform {

// Every library starts over, as on a freshly started PC; nullptr unbinds
// (files the program left open are closed).
void Bind(machine::Machine* m);
machine::Machine& M();  // the bound machine; aborts when none is bound
bool Bound();

// Bound for as long as it lives; unbinds on every way out, a host's stop or
// a failed check included, so the files the program left open are closed.
class ScopedBinding {
 public:
  explicit ScopedBinding(machine::Machine& m) { Bind(&m); }
  ~ScopedBinding() { Bind(nullptr); }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;
};

}  // namespace quinta::platform
