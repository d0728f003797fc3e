#include "host/host.h"

namespace quinta::host {

int HostMain(int, char**, ProgramBody) { return 69; }

}  // namespace quinta::host
