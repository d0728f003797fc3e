/*
 * Plays random games from a position and searches for high-scoring ones by nested rollout policy
 * adaptation. Weighted playouts draw moves by the exp of their weights and record the list of each
 * step; Level keeps the best game and has Adaptation shift the weights towards it, reusing the
 * recorded lists where it can. The two Hint functions run that search and return the first move of
 * its best game. One Nrpa object shares its generator, playout count, stop flag and last recorded
 * lists between all levels.
 */
#include "engine/search.h"

#include <algorithm>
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

// SplitMix advances seed on each call and mixes one to one, so the four words differ and cannot
// all be zero, a state that Next would never leave.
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

// Works on its own copy of the position and appends to moves without clearing it. A cell on
// several lines one token short is drawn more often here than from a list, where it stands once.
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
      // A line one short has exactly three of its cells taken, so both entries are filled before
      // the draw.
      int free[2], k = 0;
      for (uint16_t c : line.cells) {
        if (!p.Occupied(c)) free[k++] = c;
      }
      m = Move::OfSpare(free[rng.Below(2)]);
    } else {
      // Reached with no line move, and with either no spare token or no line one short; the list
      // then holds the fallback cells or is empty, which ends the game.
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
    // One draw covers both kinds of move: with 3 line moves and 10 free cells, 0 to 2 pick a line
    // and 5 picks free cell 2.
    const int k = static_cast<int>(rng.Below(static_cast<uint32_t>(lines + free)));
    const Move m = k < lines ? p.NthLineMove(k) : Move::OfSpare(p.NthFreeCell(k - lines));
    p.Play(m);
    if (moves != nullptr) moves->push_back(m);
  }
}

// Each expWeight is the exp of its weight, so zeros pair with ones and every listed move starts
// equally likely.
Nrpa::Policy::Policy() : weight(kCodes, 0.0f), expWeight(kCodes, 1.0f) {}

Nrpa::Nrpa(const Position& root, NrpaOptions options, uint64_t seed)
    : root_(root), options_(std::move(options)), rng_(seed) {}

// Once true, the answer stays true until Run clears it, so all levels unwind together. A
// maxPlayouts of 0 sets no limit, and the clock is asked only when the playout count is a multiple
// of 16, 0 included.
bool Nrpa::Stopped() {
  if (stopped_) return true;
  if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) stopped_ = true;
  if (options_.maxPlayouts != 0 && playouts_ >= options_.maxPlayouts) stopped_ = true;
  if (options_.outOfTime && (playouts_ & 15) == 0 && options_.outOfTime()) stopped_ = true;
  return stopped_;
}

namespace {

// Once a list holds spare moves, lists that hold them come again and again
// until the game ends, so from there on their cells are kept.
void KeepSpareCellsOnceListed(Position& p, bool wide) {
  if (p.SpareTokens() > 0 && (wide || p.LineMoveCount() == 0)) p.KeepSpareCells();
}

// A weighted playout that also keeps every step's list, when asked.
int PlayWeighted(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves, bool wide,
                 Adaptation::Lists* lists) {
  MoveList list;
  float weights[kLines + kCells];
  for (;;) {
    double sum = 0;
    // In these cases Moves would list the line moves alone and in the same order, so the recorded
    // lists match those that ListsOf rebuilds.
    if (p.LineMoveCount() > 0 && (!wide || p.SpareTokens() == 0)) {
      // The list is the line moves alone: weighed as they are listed.
      list.size = 0;
      p.EachLineMove([&](Move m) {
        const float w = expWeight[m.code];
        weights[list.size] = w;
        list.push(m);
        sum += w;
      });
    } else {
      KeepSpareCellsOnceListed(p, wide);
      p.Moves(list, wide);
      if (list.size == 0) break;
      for (int i = 0; i < list.size; ++i) {
        weights[i] = expWeight[list[i].code];
        sum += weights[i];
      }
    }
    if (lists != nullptr) {
      for (Move m : list) lists->codes.push_back(m.code);
      // The ends are running totals: lists of 3 and then 2 moves give 3 and 5, so each list starts
      // where the one before it ends.
      lists->ends.push_back(static_cast<uint32_t>(lists->codes.size()));
    }
    // Weights are taken off the scaled draw until it falls below zero: with weights 1, 2, 1 and a
    // draw of 0.5, r goes 2, 1, -1 and move 1 is picked. The last weight is never taken off, so
    // rounding cannot run past the list.
    double r = rng.Unit() * sum;
    int pick = 0;
    while (pick < list.size - 1 && (r -= weights[pick]) >= 0) ++pick;
    p.Play(list[pick]);
    moves.push_back(list[pick]);
  }
  return p.Score();
}

}  // namespace

int WeightedPlayout(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves,
                    bool wide) {
  return PlayWeighted(p, expWeight, rng, moves, wide, nullptr);
}

int WeightedPlayout(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves,
                    bool wide, Adaptation::Lists& lists) {
  lists.codes.clear();
  lists.ends.clear();
  return PlayWeighted(p, expWeight, rng, moves, wide, &lists);
}

Game Nrpa::Playout(const Policy& policy) {
  Game g;
  // lists_ describes this game only until the next playout overwrites it.
  g.score = WeightedPlayout(root_, policy.expWeight.data(), rng_, g.moves, false, lists_);
  ++playouts_;
  if (options_.onPlayout) options_.onPlayout();
  if (g.score > bestSeen_) {
    bestSeen_ = g.score;
    if (options_.onBest) options_.onBest(g);
  }
  return g;
}

void Nrpa::Adapt(Policy& policy, const Game& best) {
  adaptation_.Adapt(root_, best, static_cast<float>(options_.alpha), policy.weight.data(),
                    policy.expWeight.data());
}

void Adaptation::ListsOf(const Position& root, const Game& best, bool wide) {
  // The same best game is often adapted to many times in a row, and its lists depend only on the
  // root, the moves and the width, so the replay is skipped.
  if (known_ && wide_ == wide && root_.SameBoard(root) && game_ == best.moves) return;
  root_ = root;
  game_ = best.moves;
  known_ = true;
  wide_ = wide;
  codes_.clear();
  ends_.clear();
  Position p = root;
  MoveList list;
  for (Move chosen : best.moves) {
    KeepSpareCellsOnceListed(p, wide);
    p.Moves(list, wide);
    for (Move m : list) codes_.push_back(m.code);
    ends_.push_back(static_cast<uint32_t>(codes_.size()));
    p.Play(chosen);
  }
  ChangedBy(best);
}

// The lists must be those recorded while best was played from root, one end for each move. They
// are swapped, not copied, so the caller gets the old ones back and must clear them before
// recording again.
void Adaptation::Take(const Position& root, const Game& best, Lists& lists, bool wide) {
  root_ = root;
  game_ = best.moves;
  known_ = true;
  wide_ = wide;
  codes_.swap(lists.codes);
  ends_.swap(lists.ends);
  ChangedBy(best);
}

// The codes an adaptation changes, each once, in the order first met.
void Adaptation::ChangedBy(const Game& best) {
  changed_.clear();
  // A code counts as seen when its stamp equals the round, which saves clearing the table on each
  // call. When the counter wraps to 0 old stamps could match again, so they are wiped.
  if (++round_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    round_ = 1;
  }
  uint32_t from = 0;
  for (size_t step = 0; step < best.moves.size(); ++step) {
    for (uint32_t i = from; i < ends_[step]; ++i) {
      if (seen_[codes_[i]] != round_) {
        seen_[codes_[i]] = round_;
        changed_.push_back(codes_[i]);
      }
    }
    // The lists are narrower than the rules, so a game may play a move its step's list leaves out;
    // its weight changes too and its exp must be renewed.
    const uint16_t code = best.moves[step].code;
    if (seen_[code] != round_) {
      seen_[code] = round_;
      changed_.push_back(code);
    }
    from = ends_[step];
  }
}

void Adaptation::Adapt(const Position& root, const Game& best, float alpha, float* weight,
                       float* expWeight, bool wide) {
  ListsOf(root, best, wide);
  // Every share is of exp as it was before this adaptation, and exp is taken
  // only after the last step, so the weights change in place, each code's
  // changes added in the order of the steps.
  uint32_t from = 0;
  // Each step takes alpha from its list in proportion to the moves' chances and gives alpha to the
  // move played: with three equal moves and alpha 1, each loses 1/3 and the played one ends 2/3
  // up.
  for (size_t step = 0; step < best.moves.size(); ++step) {
    const uint32_t to = ends_[step];
    float sum = 0;
    for (uint32_t i = from; i < to; ++i) sum += expWeight[codes_[i]];
    for (uint32_t i = from; i < to; ++i) weight[codes_[i]] += -alpha * expWeight[codes_[i]] / sum;
    weight[best.moves[step].code] += alpha;
    from = to;
  }
  float highest = kLowest;
  for (uint16_t code : changed_) {
    expWeight[code] = std::exp(weight[code]);
    highest = std::max(highest, weight[code]);
  }
  // Subtracting one amount from all weights scales every exp alike and keeps the chances, except
  // for weights held at kLowest. Codes outside changed_ must shift as well, or their ratio to the
  // others would change.
  if (!(highest <= kHighest)) {
    for (int c = 0; c < kCodes; ++c) {
      weight[c] = std::max(weight[c] - highest, kLowest);
      expWeight[c] = std::exp(weight[c]);
    }
  }
}

Game Nrpa::Level(int level, Policy& policy, const Game* start) {
  if (level <= 0) return Playout(policy);
  Game best;
  if (start != nullptr) {
    best = *start;
    // A given game counts as the best so far and shapes the policy before the first iteration.
    Adapt(policy, best);
  }
  const int iterations = level == options_.level && options_.topIterations != 0
                             ? options_.topIterations
                             : options_.iterations;
  for (int i = 0; i < iterations && !Stopped(); ++i) {
    Game g;
    if (level == 1) {
      g = Playout(policy);
      // Must come before the next playout reuses lists_; Adapt below then finds this game's lists
      // known and replays nothing.
      if (g.score >= best.score) adaptation_.Take(root_, g, lists_);
    } else {
      // The level below adapts a copy, so what it learns reaches this policy only through the game
      // it returns.
      Policy child = policy;
      g = Level(level - 1, child, nullptr);
    }
    // Ties go to the newer game, which lets the search drift between games of equal score.
    if (g.score >= best.score) best = std::move(g);
    Adapt(policy, best);
  }
  return best;
}

Game Nrpa::Run(const Game* start) {
  Policy policy;
  // Only the stop flag is reset; the playout count carries on from an earlier run.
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
  // For 1000 playouts this gives 31, and two levels of 31 make 961 games, within the limit.
  o.iterations = static_cast<int>(std::sqrt(static_cast<double>(playouts)));
  if (o.iterations < 1) o.iterations = 1;
  o.maxPlayouts = playouts;
  o.outOfTime = outOfTime;
  Nrpa search(p, o, seed);
  const Game best = search.Run();
  if (best.moves.empty()) return list[0];
  return best.moves.front();
}

// Replays the plan from from_ and compares boards before each move and after the last. If p is
// reached after 2 of 5 moves, the other 3 are returned with the plan's full score, since scores
// count from the start of the game.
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
  // Read before plan_ is dropped or replaced below.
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
  o.topIterations = budget_.iterations;
  o.maxPlayouts = budget_.playouts;
  if (rest && budget_.growth > 0) {
    // Every iteration of the top level plays the same count of games.
    o.topIterations += static_cast<int>(rest->moves.size()) / budget_.growth;
    o.maxPlayouts = budget_.playouts * static_cast<uint64_t>(o.topIterations) /
                    static_cast<uint64_t>(budget_.iterations);
  }
  o.outOfTime = outOfTime;
  topIterations_ = o.topIterations;
  playoutBound_ = o.maxPlayouts;
  Nrpa search(p, o, seed);
  // Starting from the rest of the plan, the search never returns a game that scores less than it.
  Game best = search.Run(rest ? &*rest : nullptr);
  if (best.moves.empty()) best.moves.push_back(list[0]);  // cut before its first game
  // from_ and plan_ change together, because RestOfPlan replays the one from the other.
  from_ = p;
  plan_ = std::move(best);
  return plan_->moves.front();
}

}  // namespace quinta::engine
