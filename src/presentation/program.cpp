#include "presentation/program.h"


namespace quinta::presentation {

// Stands in until the start-up is built.
void ProgramMain() {}

}  // namespace quinta::presentation
