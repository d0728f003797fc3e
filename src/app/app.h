// The composition root: the one place that sees every layer. It gives the
// host a program that binds the platform to the host's machine and runs
// the body with its exit chain.
#pragma once

namespace quinta::app {

using ProgramBody = void (*)();

// Parses the host's options and runs `body` under the chosen host. Returns
// the process's exit status.
int Main(int argc, char** argv, ProgramBody body);

}  // namespace quinta::app
