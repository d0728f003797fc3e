// The window host as a module that the game loads for a window run only, so
// that a headless run, --help and --version never load SDL.
#include "host/window/window.h"

extern "C" __attribute__((visibility("default"))) int quinta_window_run(
    const quinta::host::Options* options, const quinta::host::Program* program) {
  return quinta::host::window::Run(*options, *program);
}
