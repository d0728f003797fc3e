// F1's search that keeps its plan: continued while the player follows it,
// searched afresh once the board has left it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/search.h"

namespace quinta::engine {
namespace {

constexpr HintBudget kSmall{2, 5, 25};
constexpr HintBudget kGrowing{2, 5, 25, 10};  // +1 top iteration per 10 moves planned

// The plan's moves are legal from p one after the other and reach its score.
void ExpectPlanReplays(Position p, const Game& plan) {
  for (size_t i = 0; i < plan.moves.size(); ++i) {
    ASSERT_TRUE(p.IsLegal(plan.moves[i])) << "move " << i;
    p.Play(plan.moves[i]);
  }
  EXPECT_EQ(p.Score(), plan.score);
}

TEST(PlannedHint, FollowedThePlanGoesOnAndNeverScoresLess) {
  PlannedHint hint(kSmall);
  Position p = Position::Start();
  int planned = -1;
  for (int turn = 0; turn < 12; ++turn) {
    const auto move = hint.Hint(p, 1);
    ASSERT_TRUE(move.has_value());
    ASSERT_TRUE(hint.plan().has_value());
    EXPECT_EQ(hint.continued(), turn > 0) << "turn " << turn;
    EXPECT_EQ(hint.plan()->moves.front(), *move);
    EXPECT_GE(hint.plan()->score, planned) << "turn " << turn;
    ExpectPlanReplays(p, *hint.plan());
    planned = hint.plan()->score;
    p.Play(*move);
  }
  // The same position again without a move lies on the plan too.
  hint.Hint(p, 1);
  hint.Hint(p, 1);
  EXPECT_TRUE(hint.continued());
}

TEST(PlannedHint, ABoardOffThePlanOrAForgottenPlanIsSearchedAfresh) {
  PlannedHint hint(kSmall);
  const Position start = Position::Start();
  const Move planned = *hint.Hint(start, 1);
  MoveList list;
  start.Moves(list);
  Move other = list[0] == planned ? list[1] : list[0];
  Position off = start;
  off.Play(other);
  hint.Hint(off, 1);
  EXPECT_FALSE(hint.continued());
  ExpectPlanReplays(off, *hint.plan());

  // A step back along the plan is off it as well: a plan only goes forward.
  hint.Hint(start, 1);
  EXPECT_FALSE(hint.continued());
  hint.Forget();
  EXPECT_FALSE(hint.plan().has_value());
  hint.Hint(start, 1);
  EXPECT_FALSE(hint.continued());
}

// The search afresh keeps the budget; one that goes on from the plan grows
// with the moves left in it, its bound on games with it, down to the budget
// at the plan's end.
TEST(PlannedHint, AContinuedSearchGrowsWithThePlansRest) {
  Rng rng(5);
  std::vector<Move> game;
  Position p = Position::Start();
  RandomPlayout(p, rng, &game);
  ASSERT_GT(game.size(), 30u);
  for (size_t i = 0; i + 30 < game.size(); ++i) p.Play(game[i]);  // some 30 moves left
  PlannedHint hint(kGrowing);
  std::optional<Move> move = hint.Hint(p, 1);
  EXPECT_EQ(hint.topIterations(), 5);
  EXPECT_EQ(hint.playoutBound(), 25u);
  std::vector<int> tops;
  while (move) {
    const int left = static_cast<int>(hint.plan()->moves.size()) - 1;
    p.Play(*move);
    move = hint.Hint(p, 1);
    if (!move) break;
    ASSERT_TRUE(hint.continued());
    EXPECT_EQ(hint.topIterations(), 5 + left / 10) << left << " moves left";
    EXPECT_EQ(hint.playoutBound(), 5u * static_cast<uint64_t>(hint.topIterations()));
    tops.push_back(hint.topIterations());
  }
  ASSERT_FALSE(tops.empty());
  EXPECT_GT(tops.front(), 6);
  EXPECT_EQ(tops.back(), 5);
}

TEST(PlannedHint, TheSameBoardsGetTheSameHintsAndTheLastMoveNone) {
  PlannedHint a(kGrowing), b(kGrowing);
  Position p = Position::Start();
  for (int turn = 0; turn < 6; ++turn) {
    const auto move = a.Hint(p, 7);
    ASSERT_EQ(b.Hint(p, 7), move);
    p.Play(*move);
  }
  // Played out, nothing is left to hint and no plan is kept.
  Rng rng(3);
  std::vector<Move> rest;
  RandomPlayout(p, rng, &rest);
  for (Move m : rest) p.Play(m);
  EXPECT_FALSE(a.Hint(p, 7).has_value());
  EXPECT_FALSE(a.plan().has_value());
}

}  // namespace
}  // namespace quinta::engine
