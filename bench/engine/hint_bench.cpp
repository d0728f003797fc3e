// A whole game played by following F1 at every move, with the game's own
// settings (seed 1, a count of playouts): the game's hint against the
// planless one of before and the planned one whose budget never grew, their
// scores and answer times; then the planned ones at seeds 2 to 5.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "engine/search.h"
#include "game/hint.h"

namespace {

struct Followed {
  int score = 0;
  int hints = 0;
  double medianMs = 0, slowestMs = 0;
};

Followed Follow(
    const std::function<std::optional<quinta::engine::Move>(const quinta::engine::Position&)>&
        hint) {
  quinta::engine::Position p = quinta::engine::Position::Start();
  std::vector<double> ms;
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    const auto move = hint(p);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    if (!move) break;
    p.Play(*move);
  }
  std::sort(ms.begin(), ms.end());
  return {p.Score(), static_cast<int>(ms.size()), ms[ms.size() / 2], ms.back()};
}

// Seed 1, the game's own, then seeds 2 to kSeeds: one seed's score is one
// draw, and their mean is what a budget is chosen by.
constexpr uint64_t kSeeds = 5;

struct Seeds {
  Followed first;
  std::vector<int> scores;
  double mean = 0, fastestMedian = 0, slowestMedian = 0;
};

Seeds FollowSeeds(const quinta::engine::HintBudget& budget) {
  Seeds r;
  int sum = 0;
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    quinta::engine::PlannedHint plan(budget);
    const Followed f =
        Follow([&plan, seed](const quinta::engine::Position& p) { return plan.Hint(p, seed); });
    if (seed == 1) {
      r.first = f;
      r.fastestMedian = r.slowestMedian = f.medianMs;
    }
    r.scores.push_back(f.score);
    sum += f.score;
    r.fastestMedian = std::min(r.fastestMedian, f.medianMs);
    r.slowestMedian = std::max(r.slowestMedian, f.medianMs);
  }
  r.mean = static_cast<double>(sum) / kSeeds;
  return r;
}

void Row(const char* name, const Followed& f) {
  std::printf("  %-40s %5d %6d %10.1f %10.1f\n", name, f.score, f.hints, f.medianMs, f.slowestMs);
}

void SeedsLine(const char* name, const Seeds& s) {
  std::printf("  %s at seeds 1 to %d: scores", name, static_cast<int>(kSeeds));
  for (int score : s.scores) std::printf(" %d", score);
  std::printf(", mean %.1f; median ms %.1f to %.1f\n", s.mean, s.fastestMedian, s.slowestMedian);
}

}  // namespace

int main() {
  // The hint as it was: level 2, 200 playouts (14 x 14 played), from scratch each time.
  const Followed planless =
      Follow([](const quinta::engine::Position& p) { return quinta::engine::Hint(p, 200, 1); });
  // The game's budget without its growth: every hint 3 levels of 12.
  quinta::engine::HintBudget flatBudget = quinta::game::kHintBudget;
  flatBudget.growth = 0;
  const Seeds flat = FollowSeeds(flatBudget);
  const Seeds now = FollowSeeds(quinta::game::kHintBudget);

  std::printf("F1 followed at every move, seed 1 (the search alone, no drawing):\n");
  std::printf("  %-40s %5s %6s %10s %10s\n", "hint", "score", "hints", "median ms", "slowest ms");
  Row("planless, level 2, 200 playouts", planless);
  Row("planned, level 3, 1728 playouts", flat.first);
  char name[64];
  std::snprintf(name, sizeof name, "with its plan, +1 top per %d left",
                quinta::game::kHintBudget.growth);
  Row(name, now.first);
  SeedsLine("planned, 1728 playouts,", flat);
  SeedsLine("the game's hint,", now);
  std::printf(
      "  in the window F1 answers in the search's time plus the %u ms it costs the game's "
      "clock\n",
      static_cast<unsigned>(quinta::game::kHintCostMs));
  return 0;
}
