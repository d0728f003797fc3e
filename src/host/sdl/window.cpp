/*
 * Answers a windowed run with an error status, never calling the program body.
 */
#include <cstdio>

#include "host/options.h"

namespace quinta::host {

int RunWindowed(const Options&, ProgramBody) {
  std::fputs("quinta: the window is not built yet; use --headless\n", stderr);
  return 69;
}

}  // namespace quinta::host
