// The library's start-up step and the handler that runs at every program end.
#pragma once

namespace quinta::library {

// Pause memory, start directory, exit code, exit handler, Insert state,
// window record, cursor, start colours, speaker silent.
void InitLibrary();
// Start colours back, start directory back, then ends with LibraryExitCode.
void LibraryExitHandler();

}  // namespace quinta::library
