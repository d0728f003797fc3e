// F1 through whole headless runs: the marks go where the engine's plan says,
// a second F1 leaves nothing of the first, a new game forgets the plan, and
// every scripted run hints alike.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/search.h"
#include "game/hint.h"
#include "whole_game.h"

namespace quinta::testing {
namespace {

constexpr std::array<uint8_t, 3> kBrown = {0xAA, 0x55, 0x00};  // the hint's colour

class HintRuns : public WholeGame {
 protected:
  HintRuns() : WholeGame("quinta_hint_runs_") {}

  static std::array<uint8_t, 3> At(const util::RgbPicture& p, int x, int y) {
    const size_t i = 3 * (static_cast<size_t>(y) * p.width + x);
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
  }
  static int Brown(const util::RgbPicture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += At(p, x, y) == kBrown;
    return n;
  }
  // `hinted` is `board` with marks: every pixel that differs is brown, and
  // the disc is on the cell.
  void ExpectOnlyMarks(const std::string& board, const std::string& hinted, int cell) {
    const util::RgbPicture b = Kept(board), h = Kept(hinted);
    ASSERT_EQ(b.rgb.size(), h.rgb.size());
    int changed = 0, other = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        if (At(b, x, y) == At(h, x, y)) continue;
        ++changed;
        other += At(h, x, y) != kBrown;
      }
    EXPECT_GT(changed, 0) << hinted;
    EXPECT_EQ(other, 0) << hinted << ": pixels other than the marks changed";
    EXPECT_EQ(At(h, CellX(cell), CellY(cell)), kBrown) << hinted;
  }
};

TEST_F(HintRuns, SecondHintsLeaveNothingOfTheFirstAndFollowThePlan) {
  engine::PlannedHint plan(game::kHintBudget);
  engine::Position p = engine::Position::Start();
  const engine::Move first = *plan.Hint(p, 1);
  const std::string clicks = Clicks(p, first);
  p.Play(first);
  const engine::Move next = *plan.Hint(p, 1);
  const engine::Move again = *plan.Hint(p, 1);  // on from the same plan
  engine::PlannedHint fresh(game::kHintBudget);
  // Without its plan the game would mark another cell here, and so it would
  // with its plan but no more search than the first hint's.
  ASSERT_NE(fresh.Hint(p, 1)->cell(), next.cell());
  engine::HintBudget flat = game::kHintBudget;
  flat.growth = 0;
  engine::PlannedHint flatPlan(flat);
  flatPlan.Hint(engine::Position::Start(), 1);
  ASSERT_NE(flatPlan.Hint(p, 1)->cell(), next.cell());

  // A first game that ends after F1 at the opening, then the game that follows it.
  const std::string script = Shot("board") + "key f1\n" + Shot("h1") + kFinish + "key o\n" +
                             "key f1\n" + Shot("g2h1") + clicks + Shot("played") + "key f1\n" +
                             Shot("h2") + "key f1\n" + Shot("h3") + kFinish + kNoMore;
  for (const char* run : {"a-", "b-"}) {
    Play(script, "--practice");
    Keep(run);
  }
  ExpectOnlyMarks("a-board", "a-h1", first.cell());
  EXPECT_EQ(Brown(Kept("a-played")), 0);
  EXPECT_NE(At(Kept("a-played"), CellX(first.cell()), CellY(first.cell())), kBrown);
  ExpectOnlyMarks("a-played", "a-h2", next.cell());
  ExpectOnlyMarks("a-played", "a-h3", again.cell());
  ExpectSame("a-g2h1", "a-h1");  // a new game plans afresh, though its board is the same
  for (const char* shot : {"board", "h1", "played", "h2", "h3", "g2h1"})
    ExpectSame(std::string("a-") + shot, std::string("b-") + shot);
}

}  // namespace
}  // namespace quinta::testing
