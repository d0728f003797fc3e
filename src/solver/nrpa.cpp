/*
 * Runs nested searches on one thread. Level copies the caller's policy and Nested recurses from it
 * down to level 1, where weighted playouts supply the games. After each iteration a level adapts
 * its policy to its best game so far, so later playouts lean toward that game. Finished playouts
 * gather in a local batch before they reach the shared counter, and the stop conditions are asked
 * between iterations, so that each level still returns what it has found.
 */
#include "solver/nrpa.h"

#include <cmath>
#include <utility>

namespace quinta::solver {

using engine::Game;
using engine::Move;
using engine::MoveList;
using engine::Position;

namespace {

// One per thread: it keeps the lists of the game it last adapted to.
engine::Adaptation& ThreadAdaptation() {
  thread_local engine::Adaptation adaptation;
  return adaptation;
}

const Position& Start() {
  thread_local const Position start = Position::Start();
  return start;
}

}  // namespace

void Policy::Adapt(const Game& best, double alpha) {
  ThreadAdaptation().Adapt(Start(), best, static_cast<float>(alpha), weight.data(),
                           expWeight.data(), wide);
}

void Policy::Take(const Game& best, engine::Adaptation::Lists& lists) const {
  ThreadAdaptation().Take(Start(), best, lists, wide);
}

Policy Policy::Wide(float spareWeight) {
  Policy p;
  p.wide = true;
  for (int c = engine::kLineCodes; c < engine::kCodes; ++c) {
    p.weight[c] = spareWeight;
    p.expWeight[c] = std::exp(spareWeight);
  }
  return p;
}

void Searcher::Flush() {
  if (pending_ != 0 && limits_.playouts != nullptr) {
    limits_.playouts->fetch_add(pending_, std::memory_order_relaxed);
  }
  pending_ = 0;
}

bool Searcher::Stopped() {
  // The flag is sticky: once it is set, the enclosing levels unwind without asking the clock
  // again.
  if (stopped_) return true;
  if (limits_.stop != nullptr && limits_.stop->load(std::memory_order_relaxed)) stopped_ = true;
  // The clock is read every 16 playouts: a playout takes some 80 us.
  if (limits_.deadline && (since_ & 15) == 0 &&
      std::chrono::steady_clock::now() >= *limits_.deadline) {
    stopped_ = true;
  }
  return stopped_;
}

Game Searcher::Playout(const Policy& policy) {
  return Played(policy, other_);
}

Game Searcher::Played(const Policy& policy, engine::Adaptation::Lists& lists) {
  Game g;
  g.score =
      engine::WeightedPlayout(Start(), policy.expWeight.data(), rng_, g.moves, policy.wide, lists);
  ++since_;
  if (limits_.bestScore != nullptr && g.score > limits_.bestScore->load(std::memory_order_relaxed))
    limits_.better(g);
  if (++pending_ == 64) Flush();
  return g;
}

Game Searcher::Nested(int level, int iterations, Policy& policy, const Game* start) {
  Game best;
  if (start != nullptr) {
    best = *start;
    policy.Adapt(best);
  }
  for (int i = 0; i < iterations && !Stopped(); ++i) {
    Game g;
    if (level == 1) {
      g = Played(policy, lists_);
      for (int k = 1; k < limits_.stabilize && !Stopped(); ++k) {
        Game h = Played(policy, other_);
        if (h.score > g.score) {
          g = std::move(h);
          // The lists must follow their game: the next playout overwrites other_, while Take needs
          // those of g.
          std::swap(lists_, other_);
        }
      }
      // Ties count here as they do when best is replaced below, so Adapt gets the lists of the
      // very game it is given.
      if (g.score >= best.score) policy.Take(g, lists_);
    } else {
      // The child adapts a copy. Only its game comes back, and this level's weights change through
      // its own calls to Adapt.
      Policy child = policy;
      g = Nested(level - 1, iterations, child, nullptr);
    }
    if (g.score >= best.score) best = std::move(g);
    policy.Adapt(best);
  }
  return best;
}

Game Searcher::Level(int level, int iterations, const Policy& policy, const Game* start) {
  if (level <= 0) return Playout(policy);
  Policy own = policy;
  return Nested(level, iterations, own, start);
}

}  // namespace quinta::solver
