// The program's main body: the start-up steps of every part in their fixed
// order, then the main body up to the play loop.
#pragma once

namespace quinta::presentation {

void ProgramMain();

}  // namespace quinta::presentation
