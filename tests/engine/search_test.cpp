#include "engine/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

  // The top level's own count of iterations; the levels below keep theirs.
  o.level = 2;
  o.topIterations = 5;
  Nrpa wider(Position::Start(), o, 1);
  wider.Run();
  EXPECT_EQ(wider.playouts(), 15u);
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

namespace quinta::engine {
namespace {

// The adaptation as the search first wrote it: the lists built again at
// every step, exp taken at every change.
void AdaptAsBuilt(const Game& best, float alpha, std::vector<float>& weight,
                  std::vector<float>& expWeight, bool wide) {
  std::vector<std::pair<uint16_t, float>> deltas;
  Position p = Position::Start();
  MoveList list;
  for (Move chosen : best.moves) {
    p.Moves(list, wide);
    float sum = 0;
    for (Move m : list) sum += expWeight[m.code];
    for (Move m : list) deltas.emplace_back(m.code, -alpha * expWeight[m.code] / sum);
    deltas.emplace_back(chosen.code, alpha);
    p.Play(chosen);
  }
  for (auto [code, d] : deltas) weight[code] += d;
  for (auto [code, d] : deltas) expWeight[code] = std::exp(weight[code]);
}

TEST(Adaptation, KeptListsGiveTheWeightsOfListsBuiltAgain) {
  for (const bool wide : {false, true}) {
    Rng rng(9);
    std::vector<float> w(kCodes, 0.0f), e(kCodes, 1.0f), w2 = w, e2 = e;
    Adaptation kept;
    Game best;
    for (int round = 0; round < 12; ++round) {
      // The same best game several times over, then another.
      if (round % 4 == 0) {
        best.moves.clear();
        best.score = WeightedPlayout(Position::Start(), e.data(), rng, best.moves, wide);
      }
      kept.Adapt(Position::Start(), best, 1.0f, w.data(), e.data(), wide);
      AdaptAsBuilt(best, 1.0f, w2, e2, wide);
      ASSERT_EQ(w, w2) << "round " << round << (wide ? " wide" : "");
      ASSERT_EQ(e, e2) << "round " << round << (wide ? " wide" : "");
    }
  }
}

// The nested search from its parts, each adaptation building its lists
// again: the search, which takes them from its playouts, finds the same game.
Game NestedFromParts(int level, int iterations, std::vector<float> w, std::vector<float> e,
                     Rng& rng) {
  Adaptation adaptation;
  Game best;
  for (int i = 0; i < iterations; ++i) {
    Game g;
    if (level == 1) {
      g.score = WeightedPlayout(Position::Start(), e.data(), rng, g.moves);
    } else {
      g = NestedFromParts(level - 1, iterations, w, e, rng);
    }
    if (g.score >= best.score) best = g;
    adaptation.Adapt(Position::Start(), best, 1.0f, w.data(), e.data());
  }
  return best;
}

TEST(Adaptation, TheSearchAdaptsAsToListsBuiltAgain) {
  for (const int level : {1, 2}) {
    NrpaOptions o;
    o.level = level;
    o.iterations = 20;
    Nrpa search(Position::Start(), o, 17);
    const Game g = search.Run();
    Rng rng(17);
    const Game want = NestedFromParts(level, 20, std::vector<float>(kCodes, 0.0f),
                                      std::vector<float>(kCodes, 1.0f), rng);
    EXPECT_EQ(g.moves, want.moves) << "level " << level;
    EXPECT_EQ(g.score, want.score) << "level " << level;
  }
}

TEST(Adaptation, WeightsNearTheLimitOfExpStayFinite) {
  Rng rng(4);
  Game best;
  std::vector<float> w(kCodes, 0.0f), e(kCodes, 1.0f);
  best.score = RandomPlayout(Position::Start(), rng, &best.moves);
  // The best game's moves as heavy as a float's exp allows, and beyond.
  for (size_t i = 0; i < best.moves.size(); ++i) {
    const uint16_t code = best.moves[i].code;
    w[code] = i % 2 == 0 ? 88.5f : 87.0f;
    e[code] = std::exp(w[code]);
  }
  Adaptation a;
  for (int round = 0; round < 200; ++round)
    a.Adapt(Position::Start(), best, 1.0f, w.data(), e.data());
  for (int c = 0; c < kCodes; ++c) {
    ASSERT_TRUE(std::isfinite(w[c]) && std::isfinite(e[c])) << c;
    ASSERT_LE(w[c], Adaptation::kHighest + 1.0f) << c;
    ASSERT_GT(e[c], 0.0f) << c;
  }
  // The policy still plays the game it was pulled to, its moves in some order.
  std::vector<Move> moves;
  EXPECT_EQ(WeightedPlayout(Position::Start(), e.data(), rng, moves), best.score);
  auto codes = [](const std::vector<Move>& v) {
    std::vector<uint16_t> c;
    for (Move m : v) c.push_back(m.code);
    std::sort(c.begin(), c.end());
    return c;
  };
  EXPECT_EQ(codes(moves), codes(best.moves));
}

}  // namespace
}  // namespace quinta::engine
