#include "engine/search.h"

#include <gtest/gtest.h>

namespace quinta::engine {
namespace {

// A game's moves are legal one after the other and reach its score.
void ExpectReplays(const Game& g) {
  Position p = Position::Start();
  for (size_t i = 0; i < g.moves.size(); ++i) {
    ASSERT_TRUE(p.IsLegal(g.moves[i])) << "move " << i;
    p.Play(g.moves[i]);
  }
  EXPECT_EQ(p.Score(), g.score);
  MoveList left;
  p.Moves(left);
  EXPECT_EQ(left.size, 0);
}

TEST(Search, RandomPlayoutsRepeatForASeedAndReplay) {
  Rng a(5), b(5);
  Game g;
  g.score = RandomPlayout(Position::Start(), a, &g.moves);
  std::vector<Move> again;
  EXPECT_EQ(RandomPlayout(Position::Start(), b, &again), g.score);
  EXPECT_EQ(again, g.moves);
  ExpectReplays(g);
}

TEST(Search, NrpaRepeatsForASeedReplaysAndBeatsRandomPlay) {
  NrpaOptions o;
  o.level = 2;
  o.iterations = 30;
  int reported = -1;
  o.onBest = [&reported](const Game& g) { reported = g.score; };
  Nrpa first(Position::Start(), o, 42), second(Position::Start(), o, 42);
  const Game g = first.Run();
  EXPECT_EQ(second.Run().moves, g.moves);
  EXPECT_EQ(first.playouts(), 900u);
  EXPECT_EQ(reported, g.score);
  ExpectReplays(g);
  // 900 adapted playouts against the best of as many uniform ones.
  Rng rng(42);
  int random = 0;
  for (int i = 0; i < 900; ++i) random = std::max(random, RandomPlayout(Position::Start(), rng));
  EXPECT_GT(g.score, random);

  // Started from a game, the search never ends below it.
  o.level = 1;
  o.iterations = 3;
  Nrpa third(Position::Start(), o, 1);
  EXPECT_GE(third.Run(&g).score, g.score);
}

TEST(Search, StopsAtThePlayoutBoundAndHintsALegalMove) {
  NrpaOptions o;
  o.level = 3;
  o.maxPlayouts = 50;
  Nrpa bounded(Position::Start(), o, 3);
  EXPECT_GT(bounded.Run().score, 0);
  EXPECT_EQ(bounded.playouts(), 50u);

  // Out of time at its third look, at 32 playouts.
  int looks = 0;
  o.level = 1;
  o.maxPlayouts = 0;
  o.outOfTime = [&looks] { return ++looks >= 3; };
  Nrpa timed(Position::Start(), o, 3);
  timed.Run();
  EXPECT_EQ(timed.playouts(), 32u);

  const Position start = Position::Start();
  const auto hint = Hint(start, 100, 9);
  ASSERT_TRUE(hint.has_value());
  EXPECT_TRUE(start.IsLegal(*hint));
  EXPECT_EQ(Hint(start, 100, 9), hint);
  const auto hurried = Hint(start, 100, 9, [] { return true; });  // before any playout
  ASSERT_TRUE(hurried.has_value());
  EXPECT_TRUE(start.IsLegal(*hurried));

  Position end = start;
  Rng rng(2);
  std::vector<Move> moves;
  RandomPlayout(start, rng, &moves);
  for (Move m : moves) end.Play(m);
  EXPECT_FALSE(Hint(end, 100, 9).has_value());
}

}  // namespace
}  // namespace quinta::engine
