// Drawing the whole game screen, and the help rings shown and wiped mid-game,
// in host time and in the period machine's time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "display/graphics.h"
#include "game/board.h"
#include "game/lines.h"
#include "game/screen.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "settings/settings.h"

namespace {

using namespace quinta;

// Owns the machine a benchmark draws on and keeps it bound for the benchmark's whole run. Its
// members are destroyed in reverse order, so the binding goes before the machine it refers to.
struct GameScreen {
  GameScreen() {
    machine::Config config;
    config.adapter = machine::Adapter::Ega;
    config.drive = std::filesystem::path(QUINTA_SOURCE_DIR) / "data";  // the picture file
    m = std::make_unique<machine::Machine>(config);
    // The binding comes before the resets and the graphics set-up, which then run with this
    // machine as the current one.
    bound.emplace(*m);
    rt::ResetRuntime();
    settings::ResetSettings();
    display::RegisterLinkedGraphics();
    display::InitGraphicsState();
  }
  std::unique_ptr<machine::Machine> m;
  std::optional<platform::ScopedBinding> bound;
};

// Now() counts microseconds, so 50,000 elapsed over 10 iterations is reported as 5 ms each.
void Report(benchmark::State& state, const machine::Machine& m, uint64_t start) {
  state.counters["machine_ms"] = benchmark::Counter(static_cast<double>(m.Now() - start) / 1000.0 /
                                                    static_cast<double>(state.iterations()));
}

void NoSignal() {}

void BM_DrawGameScreen(benchmark::State& state) {
  GameScreen s;
  // Read after the set-up, whose machine time therefore stays out of the average.
  const uint64_t start = s.m->Now();
  for (auto _ : state) {
    game::ClearGameScreen();
    game::StartNewGame();
  }
  Report(state, *s.m, start);
}
BENCHMARK(BM_DrawGameScreen)->Unit(benchmark::kMillisecond);

// Eleven lines into a game, with rings on the cells still playable.
void BM_HelpRingsShownAndHidden(benchmark::State& state) {
  GameScreen s;
  game::ClearGameScreen();
  game::StartNewGame();
  const int16_t moves[][2] = {{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}, {5, 6},
                              {6, 4}, {6, 6},  {3, 6}, {2, 5}, {6, 11}};
  for (auto [c, r] : moves) {
    // A cell that completes no line is skipped, leaving board and score alone.
    if (game::FindLinesThrough(c, r)) {
      game::PutToken(c, r);
      // Candidates count from 1, so the first exists whenever the search succeeds.
      game::CommitLine(1, &NoSignal);
      ++game::score;
    }
  }
  const uint64_t start = s.m->Now();
  for (auto _ : state) {
    // Hiding the rings again gives each iteration the same board to start from.
    game::ShowHelp();
    game::HideHelp();
  }
  Report(state, *s.m, start);
}
BENCHMARK(BM_HelpRingsShownAndHidden)->Unit(benchmark::kMicrosecond);

}  // namespace
