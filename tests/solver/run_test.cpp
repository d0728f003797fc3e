// The search in-process: what the threads find is what the run returns.
#include "solver/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "solver/nrpa.h"

namespace {

using quinta::engine::Adaptation;
using quinta::engine::Game;
using quinta::engine::Position;
using quinta::engine::Rng;

// The levels below the top from their parts, each adaptation listing the
// game's moves again: the searcher, which takes the lists from its
// playouts, plays the same games.
Game NestedFromParts(int level, int stabilize, quinta::solver::Policy policy, Rng& rng) {
  Adaptation adaptation;
  Game best;
  for (int i = 0; i < 12; ++i) {
    Game g;
    if (level == 1) {
      for (int k = 0; k < stabilize; ++k) {
        Game h;
        h.score =
            WeightedPlayout(Position::Start(), policy.expWeight.data(), rng, h.moves, policy.wide);
        if (k == 0 || h.score > g.score) g = h;
      }
    } else {
      g = NestedFromParts(level - 1, stabilize, policy, rng);
    }
    if (g.score >= best.score) best = g;
    adaptation.Adapt(Position::Start(), best, 1.0f, policy.weight.data(), policy.expWeight.data(),
                     policy.wide);
  }
  return best;
}

TEST(Searcher, AdaptsAsToListsBuiltAgainNarrowWideAndStabilized) {
  const struct {
    bool wide;
    int stabilize;
  } cases[] = {{false, 1}, {true, 1}, {false, 3}, {true, 2}};
  for (const auto& c : cases) {
    const quinta::solver::Policy policy =
        c.wide ? quinta::solver::Policy::Wide(-4.0f) : quinta::solver::Policy{};
    quinta::solver::Limits limits;
    limits.stabilize = c.stabilize;
    quinta::solver::Searcher searcher(limits, 29);
    const Game got = searcher.Level(2, 12, policy);
    Rng rng(29);
    const Game want = NestedFromParts(2, c.stabilize, policy, rng);
    EXPECT_EQ(got.moves, want.moves) << "wide " << c.wide << ", stabilize " << c.stabilize;
    EXPECT_EQ(got.score, want.score) << "wide " << c.wide << ", stabilize " << c.stabilize;
  }
}

TEST(SolverRun, TheRunReturnsTheBestGameAnyThreadPlayed) {
  for (const quinta::solver::Mode mode :
       {quinta::solver::Mode::Shared, quinta::solver::Mode::Independent}) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      quinta::solver::RunOptions o;
      o.level = 2;
      o.iterations = 10;
      o.threads = 4;
      o.seed = seed;
      o.mode = mode;
      o.progress = false;
      std::vector<int> kept;
      o.keep = [&](const quinta::engine::Game& g, bool) { kept.push_back(g.score); };
      o.keepEvery = 0;
      const std::atomic<bool> stop{false};
      const quinta::solver::RunResult r = quinta::solver::Solve(o, stop);
      EXPECT_EQ(r.best.score, r.bestSeen) << seed;
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(kept.back(), r.best.score);
      // Each game kept is better than the one before.
      for (size_t i = 1; i + 1 < kept.size(); ++i) EXPECT_GT(kept[i], kept[i - 1]);
      quinta::engine::Position p = quinta::engine::Position::Start();
      for (quinta::engine::Move m : r.best.moves) {
        ASSERT_TRUE(p.IsLegal(m));
        p.Play(m);
      }
      EXPECT_EQ(p.Score(), r.best.score);
    }
  }
}

}  // namespace

namespace {

// The first `n` moves that two games share, in order from the start.
// How many of the first n moves of a are among the first n of b.
int SharedStart(const quinta::engine::Game& a, const quinta::engine::Game& b, size_t n) {
  int shared = 0;
  for (size_t i = 0; i < n && i < a.moves.size(); ++i) {
    for (size_t j = 0; j < n && j < b.moves.size(); ++j) shared += a.moves[i] == b.moves[j];
  }
  return shared;
}

TEST(SolverRun, TheThreadsPlayDifferentChildrenThatTheTopLevelLearnsFrom) {
  quinta::solver::RunOptions o;
  o.level = 1;  // the top level's children are single games
  o.iterations = 60;
  o.threads = 3;
  o.seed = 7;
  o.progress = false;
  std::vector<quinta::engine::Game> children;
  o.onChild = [&](uint64_t search, int child, const quinta::engine::Game& g) {
    EXPECT_EQ(search, 0u);
    EXPECT_EQ(child, static_cast<int>(children.size()));
    children.push_back(g);
  };
  const std::atomic<bool> stop{false};
  const quinta::solver::RunResult r = quinta::solver::Solve(o, stop);
  ASSERT_EQ(children.size(), 60u);
  // No two games of a round alike: each child has a seed of its own.
  for (size_t round = 0; round < 60; round += 3) {
    EXPECT_NE(children[round].moves, children[round + 1].moves) << round;
    EXPECT_NE(children[round + 1].moves, children[round + 2].moves) << round;
  }
  // Once the policy has been pulled toward the best game by every child, the
  // last children open nearly as it does, far more than the first ones.
  int early = 0, late = 0;
  for (size_t k = 0; k < 9; ++k) {
    early += SharedStart(children[k], r.best, 20);
    late += SharedStart(children[51 + k], r.best, 20);
  }
  EXPECT_GT(late, 9 * 16);
  EXPECT_GT(late, early + 9 * 4);
}

}  // namespace

namespace {

// Children are handed to threads as they free up, so the threads finish in
// any order; the games and the policy they adapt come out the same.
TEST(SolverRun, ASharedRunWithoutATimeRepeatsChildForChild) {
  for (const int threads : {1, 8}) {
    auto run = [threads] {
      quinta::solver::RunOptions o;
      o.level = 2;
      o.iterations = 20;
      o.threads = threads;
      o.seed = 3;
      o.progress = false;
      std::vector<quinta::engine::Game> children;
      o.onChild = [&](uint64_t, int child, const quinta::engine::Game& g) {
        EXPECT_EQ(child, static_cast<int>(children.size()));
        children.push_back(g);
      };
      const std::atomic<bool> stop{false};
      const quinta::solver::RunResult r = quinta::solver::Solve(o, stop);
      children.push_back(r.best);
      return children;
    };
    const std::vector<quinta::engine::Game> a = run(), b = run();
    ASSERT_EQ(a.size(), 21u) << threads;
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].moves, b[k].moves) << threads << " threads, child " << k;
      EXPECT_EQ(a[k].score, b[k].score) << threads << " threads, child " << k;
    }
  }
}

}  // namespace
