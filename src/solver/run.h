// A run of the search on several threads, and the best game of it, handed
// out as it improves so that a stop at any moment loses nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/search.h"

namespace quinta::solver {

enum class Mode {
  // One search at a time: its top level's children run on every thread
  // from one policy, and each child's game adapts that policy in turn. With
  // a time limit, a search that has not improved for a while gives way to a
  // fresh one.
  Shared,
  // Every thread makes searches of its own from its own seed.
  Independent,
};

struct RunOptions {
  int level = 3;
  int iterations = 100;
  int threads = 1;
  uint64_t seed = 1;
  Mode mode = Mode::Shared;
  // With a time limit searches follow one another until it is reached;
  // without, the run makes one (one a thread, independent).
  std::optional<double> seconds;
  const engine::Game* start = nullptr;  // a game to go on from
  long randomPlayouts = 0;              // instead: the best of this many random games
  bool rulesRandom = false;             // uniform over every move of the rules
  // The search's playouts may place a spare token before the lines run out
  // (Position::WideMoves).
  bool wide = false;
  int stabilize = 1;  // level 1 adapts to the best of this many playouts
  bool progress = true;
  // Given each better game, from one thread, at most once every keepEvery
  // seconds, and the final best at the end of the run (final true).
  std::function<void(const engine::Game&, bool final)> keep;
  double keepEvery = 3;
  // Shared mode: told of every child game of a top level, in the order the
  // policy takes them, before it does.
  std::function<void(uint64_t search, int child, const engine::Game&)> onChild;
};

struct RunResult {
  engine::Game best;
  uint64_t playouts = 0;
  uint64_t searches = 0;  // searches that came to an end, or gave way
  uint64_t givenUp = 0;   // of those, searches that gave way for not improving
  double seconds = 0;
  double bestAt = 0;  // seconds into the run when the best was found
  int bestSeen = -1;  // the best score of any game the threads played
  // A timed run ended early: it found a game of engine::kBestScore.
  bool atBound = false;
};

// stop ends the run early with its best game (a signal). A timed run also
// ends once it holds a game of engine::kBestScore, as no better one exists;
// a run without a time makes its whole search, so that a seed repeats.
RunResult Solve(const RunOptions& options, const std::atomic<bool>& stop);

// "12 s", "4 min 05 s", "3 h 20 min", "41 days".
std::string Duration(double seconds);

}  // namespace quinta::solver
