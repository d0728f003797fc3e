// Speed of the rules engine: uniform random playouts to exhaustion from the
// starting position, and the policy playouts of the solver's search.
#include <benchmark/benchmark.h>

#include "engine/position.h"
#include "engine/search.h"

namespace {

void BM_EngineRandomPlayoutsPerSecond(benchmark::State& state) {
  const quinta::engine::Position start = quinta::engine::Position::Start();
  quinta::engine::Rng rng(1);
  int64_t lines = 0;
  for (auto _ : state) lines += quinta::engine::RandomPlayout(start, rng);
  state.counters["playouts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["lines/playout"] =
      static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineRandomPlayoutsPerSecond)->Unit(benchmark::kMicrosecond);

// Level 1 of the search: its playouts follow the policy and each is followed
// by an adaptation, as in every level of a real run.
void BM_NrpaLevel1PlayoutsPerSecond(benchmark::State& state) {
  const quinta::engine::Position start = quinta::engine::Position::Start();
  uint64_t playouts = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    quinta::engine::NrpaOptions o;
    o.level = 1;
    o.iterations = 100;
    quinta::engine::Nrpa search(start, o, seed++);
    benchmark::DoNotOptimize(search.Run().score);
    playouts += search.playouts();
  }
  state.counters["playouts/s"] =
      benchmark::Counter(static_cast<double>(playouts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NrpaLevel1PlayoutsPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace
