// Nested Rollout Policy Adaptation with the policy in the open, so that the
// top level of one search can hand its children to several threads and take
// back their games one by one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/search.h"

namespace quinta::solver {

// Weights of move codes; a playout picks among the moves of a position by
// the softmax of their weights.
struct Policy {
  std::vector<float> weight = std::vector<float>(engine::kCodes, 0.0f);
  std::vector<float> expWeight = std::vector<float>(engine::kCodes, 1.0f);
  // Its playouts choose among the wider set of moves (Position::WideMoves).
  bool wide = false;

  // The wider set, a spare token starting at a weight below a line's: the
  // tokens are few and the cells that could take one many, and a token
  // spent early is a line fewer unless the search learns it pays.
  static Policy Wide(float spareWeight);

  // Pulls the weights toward `best`, played from the start: its move gains
  // alpha at each step, and every move of that step loses alpha times its
  // share under the weights as they were before.
  void Adapt(const engine::Game& best, double alpha = 1.0);
  // Hands the lists a playout of `best` made to the next Adapt to it.
  void Take(const engine::Game& best, engine::Adaptation::Lists& lists) const;
};

// What ends a search early, and who hears of its playouts. Shared by every
// thread of a run.
struct Limits {
  const std::atomic<bool>* stop = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::atomic<uint64_t>* playouts = nullptr;  // counted in batches
  // Level 1 adapts to the best of this many playouts at a time (Stabilized
  // NRPA): a policy pulled by one lucky game less often.
  int stabilize = 1;
  // A playout better than this score is handed to better at once, so that
  // a long search below the top loses nothing when the run is stopped.
  const std::atomic<int>* bestScore = nullptr;
  std::function<void(const engine::Game&)> better;
};

// The levels below the top, on one thread.
class Searcher {
 public:
  Searcher(const Limits& limits, uint64_t seed) : limits_(limits), rng_(seed) {}
  ~Searcher() { Flush(); }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // A search of `level` (0: one playout) that adapts its own copy of
  // `policy`, from `start` as its first best game when given; ends early
  // with the best so far once the limits say so.
  engine::Game Level(int level, int iterations, const Policy& policy,
                     const engine::Game* start = nullptr);
  engine::Game Playout(const Policy& policy);
  bool Stopped();
  void Reseed(uint64_t seed) { rng_ = engine::Rng(seed); }
  void Flush();

 private:
  engine::Game Nested(int level, int iterations, Policy& policy, const engine::Game* start);
  engine::Game Played(const Policy& policy, engine::Adaptation::Lists& lists);

  const Limits& limits_;
  engine::Rng rng_;
  uint64_t pending_ = 0;  // playouts not yet added to the shared count
  uint64_t since_ = 0;
  bool stopped_ = false;
  // The lists of level 1's best playout so far, and of the one being played.
  engine::Adaptation::Lists lists_, other_;
};

}  // namespace quinta::solver
