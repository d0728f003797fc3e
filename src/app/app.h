// The composition root: the one place that sees every layer. It gives the
// host a program that binds the platform to the host's machine and runs
// the body with its exit chain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quinta::app {

using ProgramBody = void (*)();

// Parses the host's options and runs `body` under the chosen host. Returns
// the process's exit status; 74 after a run that would end with 0 but could
// not save the high scores (each such file named on standard error); 70
// after a run-time stop, which is named on
// standard error.
// gameVersion: the program's own, which --version shows too. pictures: the
// program's picture files, read from the installation when the drive lacks
// them; said on standard error when found nowhere.
int Main(int argc, char** argv, ProgramBody body, std::string_view gameVersion = {},
         const std::vector<std::string>& pictures = {});

}  // namespace quinta::app
