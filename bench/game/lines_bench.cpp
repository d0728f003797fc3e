// Costs of the rule engine on the boards a game meets: the help pass on the
// opening and on a mid-game board, and whole random games with help on.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "game/board.h"
#include "game/lines.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "playout.h"

namespace {

using namespace quinta;
using namespace quinta::game;

void NoSignal() {}

// A machine on the game's EGA screen, kept for the whole run.
void OpenScreen() {
  static std::unique_ptr<machine::Machine> m;
  if (m) return;
  m = std::make_unique<machine::Machine>();
  static const platform::ScopedBinding bound(*m);
  graph::registerbgidriver(graph::EgaVgaDriver);
  int16_t driver = graph::EGA, mode = graph::EGAHI;
  graph::initgraph(driver, mode, "");
  backgroundColour = 1;
  graph::setfillstyle(graph::SOLID_FILL, 1);
  graph::bar(0, 0, graph::getmaxx(), graph::getmaxy());
  SetUpTray();
}

void NewGame() {
  if (helpShown) HideHelp();
  ResetBoard();
  LayStartingPosition();
}

// Some 30 random lines into a game: more tokens and used links to test.
void MidGame() {
  NewGame();
  std::mt19937 rng(5);
  while (score < 30) {
    ShowHelp();
    if (!bench::RandomTurn(rng, NoSignal)) break;
  }
  if (helpShown) HideHelp();
}

void ShowAndHide(benchmark::State& state) {
  for (auto _ : state) {
    ShowHelp();
    HideHelp();
  }
}

void BM_HelpOpening(benchmark::State& state) {
  OpenScreen();
  NewGame();
  ShowAndHide(state);
}
BENCHMARK(BM_HelpOpening);

void BM_HelpMidGame(benchmark::State& state) {
  OpenScreen();
  MidGame();
  ShowAndHide(state);
  state.counters["score"] = score;
}
BENCHMARK(BM_HelpMidGame);

// The search alone over every free cell of the mid-game board, no drawing.
void BM_PlayableTestMidGame(benchmark::State& state) {
  OpenScreen();
  MidGame();
  for (auto _ : state) {
    int playable = 0;
    for (int16_t c = 0; c < kBoardSize; ++c)
      for (int16_t r = 0; r < kBoardSize; ++r)
        playable += occupied[c][r] == 0 && CellIsPlayable(c, r);
    benchmark::DoNotOptimize(playable);
  }
}
BENCHMARK(BM_PlayableTestMidGame);

void BM_RandomPlayout(benchmark::State& state) {
  OpenScreen();
  std::mt19937 rng(11);
  int64_t turns = 0;
  for (auto _ : state) {
    NewGame();
    turns += bench::PlayOut(rng, NoSignal);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["turns/playout"] =
      benchmark::Counter(static_cast<double>(turns) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RandomPlayout)->Unit(benchmark::kMicrosecond);

}  // namespace
