// The hosts' common entry: parses the host's options, builds the machine,
// binds the platform to it and runs the program under the chosen host.
#pragma once

namespace quinta::host {

using ProgramBody = void (*)();

// Returns the process's exit status.
int HostMain(int argc, char** argv, ProgramBody program);

}  // namespace quinta::host
