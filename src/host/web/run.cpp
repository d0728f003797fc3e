// The page is the browser build's window: the machine's screen in the
// canvas, its speaker through Web Audio, the player's keys and mouse.

#include <emscripten.h>

#include "host/host.h"
#include "host/web/page_host.h"
#include "machine/machine.h"

namespace quinta::host {

namespace {

// clang-format off
EM_JS(void, page_ended, (int status), {
  Module.page.ended(status);
});
EM_JS(void, page_game_kept, (), {
  Module.page.gameKept();
});
// clang-format on

}  // namespace

int RunWindowed(const Options& options, const Program& program) {
  std::vector<script::Command> script;
  if (const int status = LoadScript(options, script); status != 0) return status;
  // A scripted run must repeat exactly: its clock starts at noon, as a
  // headless run's does.
  machine::Config config = MachineConfig(options, !options.script);
  // The page offers the game it has kept to be shared.
  if (config.onGameEnd) {
    config.onGameEnd = [keep = config.onGameEnd](const machine::GameReport& game) {
      keep(game);
      page_game_kept();
    };
  }
  machine::Machine m(std::move(config));
  web::PageHost host(options, std::move(script));
  int status = RunOn(m, host, program);
  host.Present(m);
  status = FinishRun(options, m, status, {});
  page_ended(status);
  return status;
}

}  // namespace quinta::host
