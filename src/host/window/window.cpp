// The windowed host: the machine's screen in an SDL window, its speaker
// through SDL audio, the player's keys and mouse into its BIOS and driver.

#include "host/window/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "host/window/settings.h"
#include "host/window/window_host.h"

namespace quinta::host {

namespace {

constexpr int kNoDisplay = 69;

int NoDisplay(const std::string& why) {
  std::fprintf(stderr, "quinta: cannot open a window (%s); use --headless to run without one\n",
               why.c_str());
  return kNoDisplay;
}

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0;
}

}  // namespace

namespace {

// The language the window remembers, when the command line names none: the
// program hears it as the first of its arguments.
Options WithRememberedLanguage(Options options) {
  if (options.language.empty()) {
    if (const auto file = window::SettingsPath(); !file.empty())
      options.language = window::ReadSettings(file, nullptr).language;
  }
  return options;
}

}  // namespace

int window::Run(const Options& given, const Program& program) {
  const Options options = WithRememberedLanguage(given);
  std::vector<script::Command> commands;
  if (const int status = LoadScript(options, commands); status != 0) return status;
  if (const int status = CheckOutputs(options, commands); status != 0) return status;
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    return NoDisplay("no display: DISPLAY and WAYLAND_DISPLAY are not set");

  // Only a desktop's window: a console video driver (KMS) would take the
  // screen from under a terminal.
  if (!Set("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, Set("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A full-screen game that minimises when the player looks elsewhere is
  // only in the way.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoDisplay(SDL_GetError());

  int status = 0;
  {
    // A scripted or recorded run must repeat exactly: its clock starts at
    // noon, as a headless run's does.
    machine::Machine m(MachineConfig(options, !options.script && !options.record));
    window::WindowHost host(options, std::move(commands));
    if (!host.Open()) {
      const std::string why = SDL_GetError();
      SDL_Quit();
      return NoDisplay(why);
    }
    status = RunOn(m, host, program);
    status = FinishRun(options, m, status, host.Recording());
  }
  SDL_Quit();
  return status;
}

}  // namespace quinta::host
