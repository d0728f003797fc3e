// Games played from a position: uniform random playouts, and Nested Rollout
// Policy Adaptation (Rosin 2011), whose playouts follow a softmax over
// weights of move codes that each level pulls toward its best game so far.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/position.h"

namespace quinta::engine {

// xoshiro256**, seeded through splitmix64: fast, and the same on every
// platform, so that a seed names one game.
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint64_t Next();
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(Next() >> 32)) * n) >>
                                 32);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t s_[4];
};

// A game from a known position: its moves and the score they reach.
struct Game {
  std::vector<Move> moves;
  int score = -1;
};

// Plays uniformly among the position's line moves until none is left, then
// a spare token on a free cell of a line one token short (the line uniform,
// then one of its two cells), and so on until the position has no move;
// returns the score, and the moves when asked.
int RandomPlayout(Position p, Rng& rng, std::vector<Move>* moves = nullptr);
// Plays uniformly among every move the rules allow, a spare token on any
// free cell included, until none is left.
int RandomRulesPlayout(Position p, Rng& rng, std::vector<Move>* moves = nullptr);
// A playout of the nested search: from p to the end, each move drawn among
// the position's moves with a chance in proportion to expWeight[its code];
// the moves are added to `moves`, the score returned.
// Wide: among the wider set of moves (Position::WideMoves).
int WeightedPlayout(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves,
                    bool wide = false);

// Pulls weights of move codes toward a game played from root: its move gains
// alpha at each step, and every move of that step loses alpha times its
// softmax share under the weights as they were before. The move lists along
// the game are kept while the same game is adapted to, as a level adapts to
// its best game many times over. exp of a weight is kept beside it; when a
// weight climbs near the float's limit of exp, every weight is lowered by the
// largest (the softmax of every list is the same) and the lowest are held at
// a floor whose share is nil anyway, so that no exp is infinite and no sum
// nil.
class Adaptation {
 public:
  static constexpr float kHighest = 64.0f;  // exp(88.7) overflows a float
  static constexpr float kLowest = -80.0f;

  // Every step's moves, as a playout lists them.
  struct Lists {
    std::vector<uint16_t> codes;
    std::vector<uint32_t> ends;
  };

  // Wide: the lists are of the wider set of moves.
  void Adapt(const Position& root, const Game& best, float alpha, float* weight, float* expWeight,
             bool wide = false);
  // The lists of a game, taken from the playout that played it (which are
  // left with the lists held before), so that adapting to it lists nothing
  // again.
  void Take(const Position& root, const Game& best, Lists& lists, bool wide = false);

 private:
  void ListsOf(const Position& root, const Game& best, bool wide);
  void ChangedBy(const Game& best);

  Position root_;
  std::vector<Move> game_;
  bool known_ = false, wide_ = false;
  std::vector<uint16_t> codes_;    // every step's moves, one after the other
  std::vector<uint32_t> ends_;     // where each step's moves end in codes_
  std::vector<uint16_t> changed_;  // the codes of codes_ and of the game, each once
  std::vector<uint32_t> seen_ = std::vector<uint32_t>(kCodes, 0);
  uint32_t round_ = 0;
};

// WeightedPlayout that also gives every step's list, as Adaptation::Take
// wants them.
int WeightedPlayout(Position p, const float* expWeight, Rng& rng, std::vector<Move>& moves,
                    bool wide, Adaptation::Lists& lists);

struct NrpaOptions {
  int level = 3;
  int iterations = 100;
  int topIterations = 0;  // the top level's, when not 0
  double alpha = 1.0;
  // Any of these ends the search early with its best game.
  const std::atomic<bool>* stop = nullptr;
  uint64_t maxPlayouts = 0;  // 0: no bound
  // Asked whenever the playouts so far are a multiple of 16: true ends the
  // search.
  std::function<bool()> outOfTime;
  // Told of every playout as it ends, and of every game better than all
  // before it in this search.
  std::function<void()> onPlayout;
  std::function<void(const Game&)> onBest;
};

class Nrpa {
 public:
  Nrpa(const Position& root, NrpaOptions options, uint64_t seed);
  // One search of the options' level; start, when given, is the first best
  // game of the top level (a game played from the root before).
  Game Run(const Game* start = nullptr);
  uint64_t playouts() const { return playouts_; }

 private:
  struct Policy {
    std::vector<float> weight;
    std::vector<float> expWeight;
    Policy();
  };

  Game Playout(const Policy& policy);
  void Adapt(Policy& policy, const Game& best);
  Game Level(int level, Policy& policy, const Game* start);
  bool Stopped();

  Position root_;
  NrpaOptions options_;
  Adaptation::Lists lists_;  // of the last playout
  Rng rng_;
  uint64_t playouts_ = 0;
  int bestSeen_ = -1;
  bool stopped_ = false;
  Adaptation adaptation_;
};

// The first move of the best game a short search finds, or nothing when no
// line can be made any more. The count of playouts bounds the search; only
// outOfTime, when given, may end it sooner.
std::optional<Move> Hint(const Position& p, uint64_t playouts, uint64_t seed,
                         const std::function<bool()>& outOfTime = {});

// F1's search with a memory: it keeps the best game it found, and a position
// that the player reached by following that game's moves starts its next
// search from the rest of it, so that the hint never plans worse than it did.
// A position off the plan is searched afresh.
struct HintBudget {
  int level = 2;
  int iterations = 25;
  uint64_t playouts = 625;
  // A search that goes on from a plan adds one iteration at its top level
  // for every `growth` moves left in the plan, and their games to the count
  // (0: none): the early moves are the ones that a larger search mends.
  int growth = 0;
};

class PlannedHint {
 public:
  explicit PlannedHint(HintBudget budget = {}) : budget_(budget) {}

  std::optional<Move> Hint(const Position& p, uint64_t seed,
                           const std::function<bool()>& outOfTime = {});
  void Forget() { plan_.reset(); }

  // The game the last hint planned from its position, its first move the
  // hint; and whether that hint continued the plan before it.
  const std::optional<Game>& plan() const { return plan_; }
  bool continued() const { return continued_; }
  // The last search's top-level iterations and its bound on games.
  int topIterations() const { return topIterations_; }
  uint64_t playoutBound() const { return playoutBound_; }

 private:
  // The rest of the plan from p, when p lies on it.
  std::optional<Game> RestOfPlan(const Position& p) const;

  HintBudget budget_;
  Position from_;
  std::optional<Game> plan_;
  bool continued_ = false;
  int topIterations_ = 0;
  uint64_t playoutBound_ = 0;
};

}  // namespace quinta::engine
