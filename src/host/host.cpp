/*
 * Parses the arguments and passes control to the headless or window host; a parse status of 0 or
 * more ends the process instead.
 */
#include "host/host.h"

namespace quinta::host {

int HostMain(int argc, char** argv, const Program& program, std::string_view gameVersion,
             const std::vector<std::string>& pictures) {
  Options options;
  if (const int status = ParseOptions(argc, argv, options, gameVersion, pictures); status >= 0) {
    return status;
  }
  return options.headless ? RunHeadless(options, program) : RunWindowed(options, program);
}

}  // namespace quinta::host
