#include "engine/search.h"

#include <cmath>

namespace quinta::engine {

namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Rng::Rng(uint64_t seed) {
  for (uint64_t& s : s_) s = SplitMix(seed);
}

uint64_t Rng::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomPlayout(Position p, Rng& rng, std::vector<Move>* moves) {
  MoveList list;
  for (;;) {
    Move m;
    if (const int n = p.LineMoveCount(); n > 0) {
      m = p.NthLineMove(static_cast<int>(rng.Below(static_cast<uint32_t>(n))));
    } else if (const int near = p.SpareTokens() > 0 ? p.NearLineCount() : 0; near > 0) {
      // The spare moves of the list without the list: a line one token
      // short, then one of its two free cells.
      const Line& line =
          Geo().lines[p.NthNearLine(static_cast<int>(rng.Below(static_cast<uint32_t>(near))))];
      int free[2], k = 0;
      for (uint16_t c : line.cells) {
        if (!p.Occupied(c)) free[k++] = c;
      }
      m = Move::OfSpare(free[rng.Below(2)]);
    } else {
      p.Moves(list);
      if (list.size == 0) return p.Score();
      m = list[static_cast<int>(rng.Below(static_cast<uint32_t>(list.size)))];
    }
    p.Play(m);
    if (moves != nullptr) moves->push_back(m);
  }
}

int RandomRulesPlayout(Position p, Rng& rng, std::vector<Move>* moves) {
  for (;;) {
    const int lines = p.LineMoveCount();
    const int free = p.SpareTokens() > 0 ? p.FreeCells() : 0;
    if (lines + free == 0) return p.Score();
    const int k = static_cast<int>(rng.Below(static_cast<uint32_t>(lines + free)));
    const Move m = k < lines ? p.NthLineMove(k) : Move::OfSpare(p.NthFreeCell(k - lines));
    p.Play(m);
    if (moves != nullptr) moves->push_back(m);
  }
}

Nrpa::Policy::Policy() : weight(kCodes, 0.0f), expWeight(kCodes, 1.0f) {}

Nrpa::Nrpa(const Position& root, NrpaOptions options, uint64_t seed)
    : root_(root), options_(std::move(options)), rng_(seed) {}

bool Nrpa::Stopped() {
  if (stopped_) return true;
  if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) stopped_ = true;
  if (options_.maxPlayouts != 0 && playouts_ >= options_.maxPlayouts) stopped_ = true;
  if (options_.outOfTime && (playouts_ & 15) == 0 && options_.outOfTime()) stopped_ = true;
  return stopped_;
}

int WeightedPlayout(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves) {
  MoveList list;
  float weights[kLines + kCells];
  for (;;) {
    p.Moves(list);
    if (list.size == 0) break;
    double sum = 0;
    for (int i = 0; i < list.size; ++i) {
      weights[i] = expWeight[list[i].code];
      sum += weights[i];
    }
    double r = rng.Unit() * sum;
    int pick = 0;
    while (pick < list.size - 1 && (r -= weights[pick]) >= 0) ++pick;
    p.Play(list[pick]);
    moves.push_back(list[pick]);
  }
  return p.Score();
}

Game Nrpa::Playout(const Policy& policy) {
  Game g;
  g.score = WeightedPlayout(root_, policy.expWeight.data(), rng_, g.moves);
  ++playouts_;
  if (options_.onPlayout) options_.onPlayout();
  if (g.score > bestSeen_) {
    bestSeen_ = g.score;
    if (options_.onBest) options_.onBest(g);
  }
  return g;
}

// Moves the weights toward the best game: its move gains alpha at each step,
// and every move of that step loses alpha times its softmax share under the
// weights as they were before the adaptation.
void Nrpa::Adapt(Policy& policy, const Game& best) {
  deltas_.clear();
  Position p = root_;
  MoveList list;
  const auto alpha = static_cast<float>(options_.alpha);
  for (Move chosen : best.moves) {
    p.Moves(list);
    float sum = 0;
    for (Move m : list) sum += policy.expWeight[m.code];
    for (Move m : list) deltas_.emplace_back(m.code, -alpha * policy.expWeight[m.code] / sum);
    deltas_.emplace_back(chosen.code, alpha);
    p.Play(chosen);
  }
  for (auto [code, d] : deltas_) policy.weight[code] += d;
  for (auto [code, d] : deltas_) policy.expWeight[code] = std::exp(policy.weight[code]);
}

Game Nrpa::Level(int level, Policy& policy, const Game* start) {
  if (level <= 0) return Playout(policy);
  Game best;
  if (start != nullptr) {
    best = *start;
    Adapt(policy, best);
  }
  for (int i = 0; i < options_.iterations && !Stopped(); ++i) {
    Game g;
    if (level == 1) {
      g = Playout(policy);
    } else {
      Policy child = policy;
      g = Level(level - 1, child, nullptr);
    }
    if (g.score >= best.score) best = std::move(g);
    Adapt(policy, best);
  }
  return best;
}

Game Nrpa::Run(const Game* start) {
  Policy policy;
  stopped_ = false;
  return Level(options_.level, policy, start);
}

std::optional<Move> Hint(const Position& p, uint64_t playouts, uint64_t seed,
                         const std::function<bool()>& outOfTime) {
  MoveList list;
  p.Moves(list);
  if (list.size == 0) return std::nullopt;
  if (list.size == 1) return list[0];
  NrpaOptions o;
  o.level = 2;
  o.iterations = static_cast<int>(std::sqrt(static_cast<double>(playouts)));
  if (o.iterations < 1) o.iterations = 1;
  o.maxPlayouts = playouts;
  o.outOfTime = outOfTime;
  Nrpa search(p, o, seed);
  const Game best = search.Run();
  if (best.moves.empty()) return list[0];
  return best.moves.front();
}

std::optional<Game> PlannedHint::RestOfPlan(const Position& p) const {
  if (!plan_) return std::nullopt;
  Position q = from_;
  for (size_t k = 0;; ++k) {
    if (q.SameBoard(p)) {
      Game rest;
      rest.moves.assign(plan_->moves.begin() + static_cast<std::ptrdiff_t>(k), plan_->moves.end());
      rest.score = plan_->score;
      return rest;
    }
    if (k == plan_->moves.size()) return std::nullopt;
    q.Play(plan_->moves[k]);
  }
}

std::optional<Move> PlannedHint::Hint(const Position& p, uint64_t seed,
                                      const std::function<bool()>& outOfTime) {
  std::optional<Game> rest = RestOfPlan(p);
  continued_ = rest.has_value();
  MoveList list;
  p.Moves(list);
  if (list.size == 0) {
    plan_.reset();
    return std::nullopt;
  }
  NrpaOptions o;
  o.level = budget_.level;
  o.iterations = budget_.iterations;
  o.maxPlayouts = budget_.playouts;
  o.outOfTime = outOfTime;
  Nrpa search(p, o, seed);
  Game best = search.Run(rest ? &*rest : nullptr);
  if (best.moves.empty()) best.moves.push_back(list[0]);  // cut before its first game
  from_ = p;
  plan_ = std::move(best);
  return plan_->moves.front();
}

}  // namespace quinta::engine
