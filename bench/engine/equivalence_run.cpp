// The long run of the equivalence test: many more random games played by
// the game's routines and by the engine side by side.
//   bench_engine_equivalence [GAMES] [SEED]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "equivalence.h"

int main(int argc, char** argv) {
  const long games = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
  quinta::engine_testing::GameScreen screen;
  std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
  quinta::engine_testing::Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (long g = 0; g < games; ++g) {
    const std::string diff = quinta::engine_testing::PlayEquivalentGame(rng, tally);
    if (!diff.empty()) {
      std::fprintf(stderr, "game %ld differs: %s\n", g, diff.c_str());
      return 1;
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "equivalence: %d games agree (%d lines, %d captures, %d spare tokens, %d choices) in %.1f "
      "s\n",
      tally.games, tally.lines, tally.captures, tally.spares, tally.choices, s);
  return 0;
}
