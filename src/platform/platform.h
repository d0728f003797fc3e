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

}  // namespace quinta::platform
