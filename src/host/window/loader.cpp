// The game's own RunWindowed: loads the window host's module, so that only
// a window run loads SDL and the libraries behind it.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "host/window/window.h"

#ifndef QUINTA_MODULE_FROM_PROGRAM
#define QUINTA_MODULE_FROM_PROGRAM "../lib/games/quinta"
#endif
#ifndef QUINTA_INSTALL_MODULEDIR
#define QUINTA_INSTALL_MODULEDIR "/usr/lib/games/quinta"
#endif

namespace quinta::host {

namespace {

constexpr const char* kModule = "quinta-window.so";
constexpr int kNoDisplay = 69;

// Beside the program (a build tree), where an installation puts it from
// the program's folder, and the configured place.
std::vector<std::filesystem::path> Candidates() {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    paths.push_back(exe.parent_path() / kModule);
    paths.push_back((exe.parent_path() / QUINTA_MODULE_FROM_PROGRAM / kModule).lexically_normal());
  }
  paths.push_back(std::filesystem::path(QUINTA_INSTALL_MODULEDIR) / kModule);
  return paths;
}

}  // namespace

int RunWindowed(const Options& options, const Program& program) {
  std::string why = std::string(kModule) + " is not installed";
  for (const auto& path : Candidates()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    // Bound at once: a module that does not fit this program fails here,
    // not in the middle of a game. Never unloaded, as SDL's threads may
    // outlive the run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      why = error != nullptr ? error : path.string();
      break;
    }
    auto* run = reinterpret_cast<decltype(&quinta_window_run)>(dlsym(module, kQuintaWindowEntry));
    if (run == nullptr) {
      why = path.string() + " has no window host";
      break;
    }
    return run(&options, &program);
  }
  std::fprintf(stderr, "quinta: cannot open a window (%s); use --headless to run without one\n",
               why.c_str());
  return kNoDisplay;
}

}  // namespace quinta::host
