// The search in-process: what the threads find is what the run returns.
#include "solver/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(SolverRun, TheRunReturnsTheBestGameAnyThreadPlayed) {
  for (const solver::Mode mode : {solver::Mode::Shared, solver::Mode::Independent}) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      solver::RunOptions o;
      o.level = 2;
      o.iterations = 10;
      o.threads = 4;
      o.seed = seed;
      o.mode = mode;
      o.progress = false;
      std::vector<int> kept;
      o.keep = [&](const engine::Game& g, bool) { kept.push_back(g.score); };
      o.keepEvery = 0;
      const std::atomic<bool> stop{false};
      const solver::RunResult r = solver::Solve(o, stop);
      EXPECT_EQ(r.best.score, r.bestSeen) << seed;
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(kept.back(), r.best.score);
      // Each game kept is better than the one before.
      for (size_t i = 1; i + 1 < kept.size(); ++i) EXPECT_GT(kept[i], kept[i - 1]);
      engine::Position p = engine::Position::Start();
      for (engine::Move m : r.best.moves) {
        ASSERT_TRUE(p.IsLegal(m));
        p.Play(m);
      }
      EXPECT_EQ(p.Score(), r.best.score);
    }
  }
}

}  // namespace
