/*
 * Plays 300 games from one fixed seed, stops at the first whose comparison returns a non-empty
 * difference, then checks that enough lines, captures, spares and choices were tallied.
 */
#include "equivalence.h"

#include <gtest/gtest.h>

namespace quinta::engine_testing {
namespace {

TEST(EngineEquivalence, RandomGamesAgreeWithTheGameRoutinesAfterEveryMove) {
  GameScreen screen;
  std::mt19937 rng(20261222);
  Tally tally;
  for (int game = 0; game < 300; ++game) {
    const std::string diff = PlayEquivalentGame(rng, tally);
    ASSERT_EQ(diff, "") << "game " << game;
  }
  // The games reach what the comparison is about.
  EXPECT_GT(tally.lines, 300 * 40);
  EXPECT_GT(tally.captures, 300);
  EXPECT_GT(tally.spares, 300);
  EXPECT_GT(tally.choices, 300);
}

}  // namespace
}  // namespace quinta::engine_testing
