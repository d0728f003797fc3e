// The window host's entry, under a name of its own: the module that holds it
// is loaded into a program that has its own RunWindowed, the loader's.
#pragma once

#include "host/options.h"
#include "host/run.h"

namespace quinta::host::window {

// As RunWindowed: the exit status, 69 when no display can be opened.
int Run(const Options& options, const Program& program);

}  // namespace quinta::host::window

// The entry that the module exports, for the loader's dlsym.
extern "C" int quinta_window_run(const quinta::host::Options* options,
                                 const quinta::host::Program* program);
inline constexpr const char* kQuintaWindowEntry = "quinta_window_run";
