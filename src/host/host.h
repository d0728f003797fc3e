// The hosts' common entry: parses the host's options, builds the machine and
// runs the program on it under the chosen host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/run.h"

namespace quinta::host {

// Returns the process's exit status. gameVersion: the program's own version,
// which --version shows beside this one's.
// pictures: the program's picture files, which a drive may lack.
int HostMain(int argc, char** argv, const Program& program, std::string_view gameVersion = {},
             const std::vector<std::string>& pictures = {});

// The headless host: runs the program under the script. Returns the exit status.
int RunHeadless(const Options& options, const Program& program);

// The window host: runs the program in an SDL window. Returns the exit
// status; 69 when no display can be opened.
int RunWindowed(const Options& options, const Program& program);

}  // namespace quinta::host
