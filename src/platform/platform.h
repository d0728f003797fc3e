// The platform libraries act on one machine, bound once by the host before
// the program starts.
#pragma once

#include "machine/machine.h"

namespace quinta::platform {

void Bind(machine::Machine* m);
machine::Machine& M();  // the bound machine; aborts when none is bound
bool Bound();

}  // namespace quinta::platform
