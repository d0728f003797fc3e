// The platform libraries act on one machine, bound by the composition root
// before the program starts. The program never binds: it sees only the
// libraries.
#pragma once

namespace quinta::machine {
class Machine;
}  // namespace quinta::machine

namespace quinta::platform {

void Bind(machine::Machine* m);
machine::Machine& M();  // the bound machine; aborts when none is bound
bool Bound();

}  // namespace quinta::platform
