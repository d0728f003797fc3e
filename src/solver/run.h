// The search on several threads: each runs its own searches from its own
// seed, and the best game of all is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/search.h"

namespace solver {

struct RunOptions {
  int level = 3;
  int iterations = 100;
  int threads = 1;
  uint64_t seed = 1;
  // With a time limit every thread starts search after search until it is
  // reached; without, each makes one.
  std::optional<double> seconds;
  const engine::Game* start = nullptr;  // a game to go on from
  long randomPlayouts = 0;              // instead: the best of this many random games
  bool rulesRandom = false;             // uniform over every move of the rules
  bool progress = true;
};

struct RunResult {
  engine::Game best;
  uint64_t playouts = 0;
  double seconds = 0;
};

// stop ends the run early with its best game (Ctrl+C).
RunResult Solve(const RunOptions& options, const std::atomic<bool>& stop);

}  // namespace solver
