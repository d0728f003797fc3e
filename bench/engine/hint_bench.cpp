// A whole game played by following F1 at every move, with the game's own
// settings (seed 1, a count of playouts): the hint that keeps its plan
// against the planless one of before, their scores and answer times; then
// the same game at seeds 2 to 5, since one seed's score is one draw.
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

// The hint as the game makes it.
quinta::engine::PlannedHint GameHint() {
  return quinta::engine::PlannedHint(
      {quinta::game::kHintLevel, quinta::game::kHintIterations, quinta::game::kHintPlayouts});
}

}  // namespace

int main() {
  // The hint as it was: level 2, 200 playouts (14 x 14 played), from scratch each time.
  const Followed before =
      Follow([](const quinta::engine::Position& p) { return quinta::engine::Hint(p, 200, 1); });
  quinta::engine::PlannedHint plan = GameHint();
  const Followed now =
      Follow([&plan](const quinta::engine::Position& p) { return plan.Hint(p, 1); });

  std::printf("F1 followed at every move, seed 1 (the search alone, no drawing):\n");
  std::printf("  %-38s %5s %6s %10s %10s\n", "hint", "score", "hints", "median ms", "slowest ms");
  std::printf("  %-38s %5d %6d %10.1f %10.1f\n", "planless, level 2, 200 playouts", before.score,
              before.hints, before.medianMs, before.slowestMs);
  std::printf("  %-38s %5d %6d %10.1f %10.1f\n", "with its plan, level 3, 1728 playouts", now.score,
              now.hints, now.medianMs, now.slowestMs);
  // Seed 1 is the game's own; the others show how far its score is luck.
  constexpr int kSeeds = 5;
  int sum = now.score;
  double fastest = now.medianMs, slowest = now.medianMs;
  std::printf("  the same at seeds 1 to %d: scores %d", kSeeds, now.score);
  for (uint64_t seed = 2; seed <= kSeeds; ++seed) {
    quinta::engine::PlannedHint other = GameHint();
    const Followed f =
        Follow([&other, seed](const quinta::engine::Position& p) { return other.Hint(p, seed); });
    std::printf(" %d", f.score);
    sum += f.score;
    fastest = std::min(fastest, f.medianMs);
    slowest = std::max(slowest, f.medianMs);
  }
  std::printf(", mean %.1f; median ms %.1f to %.1f\n", static_cast<double>(sum) / kSeeds, fastest,
              slowest);
  std::printf(
      "  in the window F1 answers in the search's time plus the %u ms it costs the game's "
      "clock\n",
      static_cast<unsigned>(quinta::game::kHintCostMs));
  return 0;
}
