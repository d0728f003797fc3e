#include "solver/run.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "solver/nrpa.h"

namespace quinta::solver {

namespace {

using Clock = std::chrono::steady_clock;
using engine::Game;

// A seed of its own for every search and every child or thread of it.
uint64_t Mix(uint64_t seed, uint64_t a, uint64_t b) {
  // Adding one keeps a zero index from wiping out its term. The pool passes ~0 for b, where the
  // sum wraps to 0, which no small child number gives.
  uint64_t x = seed * 0x9e3779b97f4a7c15ULL ^ (a + 1) * 0xbf58476d1ce4e5b9ULL ^
               (b + 1) * 0x94d049bb133111ebULL;
  // Folds high bits into the low ones, since a product's low bits depend only on the low bits of
  // its factors.
  x ^= x >> 31;
  return x;
}

// A wide search's spare tokens start at exp(-4) of a line's chance: about
// five spent early in a game of the first policy, not twenty.
constexpr float kWideSpareWeight = -4.0f;

struct Shared {
  Clock::time_point begin = Clock::now();
  std::atomic<uint64_t> playouts{0};
  std::atomic<uint64_t> searches{0};
  std::atomic<uint64_t> givenUp{0};
  std::atomic<int> bestScore{-1};
  std::atomic<bool> finished{false};
  std::mutex mutex;  // guards what follows
  Game best;
  double bestAt = 0;
  uint64_t version = 0;

  void Offer(const Game& g) {
    // A game that is no better leaves without taking the lock. The test is repeated against best
    // under the lock, because another thread may have raised it in between: 90 and 92 racing past
    // a best of 88 end at 92 in either order.
    if (g.score <= bestScore.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (g.score <= best.score) return;
    best = g;
    bestScore.store(g.score);
    bestAt = std::chrono::duration<double>(Clock::now() - begin).count();
    // Tells the watching loop in Solve that best has changed since its last copy.
    ++version;
  }
};

// Threads that each hold a searcher and run one job of a batch at a time.
class Pool {
 public:
  using Job = std::function<void(int, Searcher&)>;

  Pool(int threads, const Limits& limits, uint64_t seed) {
    // All searchers exist before the first thread starts, because Work reads searchers_ without
    // the lock.
    for (int t = 0; t < threads; ++t) {
      searchers_.push_back(std::make_unique<Searcher>(limits, Mix(seed, t, ~0ULL)));
    }
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this, t] { Work(t); });
  }
  ~Pool() {
    {
      // Set under the mutex, so that no worker can miss it between testing its condition and going
      // to sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  int size() const { return static_cast<int>(threads_.size()); }

  // Runs job(k) for k < n, on threads 0..n-1, and returns when all are done.
  void Run(int n, const Job& job) {
    // Workers get a pointer to the caller's job, which stays valid because Run waits for
    // remaining_ to reach 0. n must not exceed size(), or that count would never get there.
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    active_ = n;
    remaining_ = n;
    ++generation_;
    wake_.notify_all();
    done_.wait(lock, [this] { return remaining_ == 0; });
    job_ = nullptr;
  }

 private:
  void Work(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // The generation tells a new batch from a spurious wake or a batch already done. A thread
      // left out of a batch only notes its number; remaining_ does not count it, so Run does not
      // wait for it.
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      if (index >= active_) continue;
      const Job* job = job_;
      lock.unlock();
      (*job)(index, *searchers_[index]);
      // Comes before the count drops, so every active searcher has been flushed when Run returns.
      searchers_[index]->Flush();
      lock.lock();
      if (--remaining_ == 0) done_.notify_one();
    }
  }

  std::vector<std::unique_ptr<Searcher>> searchers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const Job* job_ = nullptr;
  uint64_t generation_ = 0;
  int active_ = 0, remaining_ = 0;
  bool quit_ = false;
};

// Holds references, so the options, the stop flag and Shared must outlive every thread that uses
// it.
struct Context {
  const RunOptions& o;
  const std::atomic<bool>& stop;
  std::optional<Clock::time_point> deadline;
  Shared& shared;
  Limits limits;

  bool Over() const {
    return stop.load(std::memory_order_relaxed) || (deadline && Clock::now() >= *deadline);
  }
};

// Searches one at a time, the children of each top level handed to the
// pool's threads as they free up. Child i plays from the policy as it was
// after the children before i - (lag - 1) were taken in, whatever the
// threads' timing, and the games adapt the policy in the order of their
// children: a run without a time limit repeats. A lag of twice the threads
// lets a thread go on while a slow child holds back the merge.
Game SharedSearches(Context& c) {
  const RunOptions& o = c.o;
  Pool pool(o.threads, c.limits, o.seed);
  // A search that has gone this many children without a better game is
  // spent: its policy has settled, and a fresh one looks elsewhere.
  const int stall = std::max(o.threads, o.iterations / 2);
  const int lag = 2 * o.threads - 1;
  Game overall;
  const auto children = static_cast<size_t>(o.iterations);
  for (uint64_t search = 0;; ++search) {
    Policy policy = o.wide ? Policy::Wide(kWideSpareWeight) : Policy{};
    Game best;
    if (search == 0 && o.start != nullptr) {
      best = *o.start;
      policy.Adapt(best);
    }
    std::mutex mutex;  // guards what follows, and policy and best
    std::condition_variable changed;
    std::vector<Game> results(children);
    std::vector<char> done(children, 0);
    // The policy each child waiting to be taken plays from, by child.
    std::vector<std::shared_ptr<const Policy>> from(children);
    const auto first = std::make_shared<const Policy>(policy);
    for (size_t i = 0; i < std::min<size_t>(children, static_cast<size_t>(lag)); ++i)
      from[i] = first;
    int next = 0, merged = 0, since = 0;
    bool ended = false;
    auto merge = [&] {
      bool any = false;
      while (merged < next && done[static_cast<size_t>(merged)]) {
        const auto k = static_cast<size_t>(merged);
        if (o.onChild) o.onChild(search, merged, results[k]);
        const bool improved = results[k].score > best.score;
        if (results[k].score >= best.score) best = std::move(results[k]);
        results[k] = Game{};
        policy.Adapt(best);
        ++merged;
        since = improved ? 0 : since + 1;
        if (o.seconds && since >= stall && !ended) {
          ended = true;
          c.shared.givenUp.fetch_add(1);
        }
        if (const size_t waiting = static_cast<size_t>(merged + lag - 1); waiting < children) {
          from[waiting] = std::make_shared<const Policy>(policy);
        }
        any = true;
      }
      return any;
    };
    pool.Run(pool.size(), [&](int, Searcher& s) {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        if (!ended && c.Over()) ended = true;
        if (!ended && next < o.iterations && merged >= next - lag + 1) {
          const int i = next++;
          const std::shared_ptr<const Policy> start = std::move(from[static_cast<size_t>(i)]);
          lock.unlock();
          s.Reseed(Mix(o.seed, search, static_cast<uint64_t>(i)));
          Game g = s.Level(o.level - 1, o.iterations, *start);
          lock.lock();
          results[static_cast<size_t>(i)] = std::move(g);
          done[static_cast<size_t>(i)] = 1;
          if (merge()) changed.notify_all();
          continue;
        }
        if (merged == next && (ended || next == o.iterations)) {
          changed.notify_all();
          return;
        }
        changed.wait(lock);
      }
    });
    c.shared.searches.fetch_add(1);
    if (best.score > overall.score) overall = std::move(best);
    if (!o.seconds || c.Over()) break;
  }
  return overall;
}

// One thread's searches, each from a seed of its own.
Game IndependentSearches(Context& c, int thread) {
  const RunOptions& o = c.o;
  Searcher s(c.limits, 0);
  Game best;
  if (o.start != nullptr) best = *o.start;
  for (uint64_t search = 0;; ++search) {
    s.Reseed(Mix(o.seed, static_cast<uint64_t>(thread), search));
    const Policy fresh = o.wide ? Policy::Wide(kWideSpareWeight) : Policy{};
    Game g = s.Level(o.level, o.iterations, fresh, search == 0 ? o.start : nullptr);
    if (g.score > best.score) best = std::move(g);
    c.shared.searches.fetch_add(1);
    if (!o.seconds || c.Over()) break;
  }
  return best;
}

// The playouts are shared out by number, so that a count repeats.
Game RandomGames(Context& c, int thread) {
  const RunOptions& o = c.o;
  engine::Rng rng(Mix(o.seed, static_cast<uint64_t>(thread), 0));
  const engine::Position root = engine::Position::Start();
  Game best;
  if (o.start != nullptr) best = *o.start;
  uint64_t pending = 0;
  // Thread 1 of 4 takes playouts 1, 5, 9 and so on, so each number is played once and its random
  // stream depends only on the seed and the thread.
  for (long i = thread; i < o.randomPlayouts && !c.stop.load(std::memory_order_relaxed);
       i += o.threads) {
    Game g;
    g.score = o.rulesRandom ? engine::RandomRulesPlayout(root, rng, &g.moves)
                            : engine::RandomPlayout(root, rng, &g.moves);
    // Counted in batches of 64 to keep the threads from contending for one counter; the rest is
    // added after the loop.
    if (++pending == 64) {
      c.shared.playouts.fetch_add(pending, std::memory_order_relaxed);
      pending = 0;
    }
    if (g.score > best.score) {
      // Offer copies the game, so it must come before the move below empties it.
      c.shared.Offer(g);
      best = std::move(g);
    }
  }
  c.shared.playouts.fetch_add(pending, std::memory_order_relaxed);
  return best;
}

// The playouts the run makes when it is not cut short, when that is known.
double PlayoutBudget(const RunOptions& o) {
  if (o.randomPlayouts > 0) return static_cast<double>(o.randomPlayouts);
  if (o.seconds) return 0;
  // 100 iterations at level 3 make 1,000,000 playouts; four independent threads make four times
  // that.
  const double search = std::pow(static_cast<double>(o.iterations), o.level);
  return o.mode == Mode::Independent ? search * o.threads : search;
}

// Shortens a count: 9999 stays "9999", 12345 gives "12 k" and 1234567 gives "1.2 M".
std::string Number(double n) {
  char text[32];
  if (n >= 1e9) {
    std::snprintf(text, sizeof text, "%.1f G", n / 1e9);
  } else if (n >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f M", n / 1e6);
  } else if (n >= 1e4) {
    std::snprintf(text, sizeof text, "%.0f k", n / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f", n);
  }
  return text;
}

// "0:07", "12:05", "1:02:05": short enough for a line that fits 80 columns.
std::string Clockface(double s) {
  // The negated test also sends NaN to Duration, which has an answer for it, instead of to lround.
  if (!(s < 100 * 3600)) return Duration(s);
  const long t = std::lround(s);
  char text[32];
  if (t < 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld", t / 60, t % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  }
  return text;
}

std::string ProgressLine(const RunOptions& o, Shared& shared, double elapsed) {
  const double done = static_cast<double>(shared.playouts.load());
  const double rate = elapsed > 0 ? done / elapsed : 0;
  std::string line = Clockface(elapsed);
  if (o.seconds) line += " of " + Clockface(*o.seconds);
  int score;
  double at;
  {
    // Score and time are read under one lock, so that they belong to the same game.
    std::lock_guard<std::mutex> lock(shared.mutex);
    score = shared.best.score;
    at = shared.bestAt;
  }
  line += score < 0 ? "  no game yet" : "  best " + std::to_string(score) + " at " + Clockface(at);
  if (o.randomPlayouts == 0) line += "  searches " + std::to_string(shared.searches.load());
  line += "  " + Number(rate) + " games/s";
  if (o.seconds) {
    line += "  " + Clockface(std::max(0.0, *o.seconds - elapsed)) + " left";
  } else if (const double budget = PlayoutBudget(o); budget > 0 && rate > 0) {
    line += "  about " + Duration(std::max(0.0, budget - done) / rate) + " left";
  }
  return line;
}

}  // namespace

std::string Duration(double s) {
  char text[48];
  // Negated so that NaN and infinity end here too and never reach lround.
  if (!(s < 100 * 365.25 * 86400)) return "more than 100 years";
  if (s < 60) {
    std::snprintf(text, sizeof text, s < 10 ? "%.1f s" : "%.0f s", s);
  } else if (s < 3600) {
    const long t = std::lround(s);
    std::snprintf(text, sizeof text, "%ld min %02ld s", t / 60, t % 60);
  } else if (s < 86400 * 3) {
    // Rounded to whole minutes first: 12000 s is 200 minutes, printed as "3 h 20 min".
    const long t = std::lround(s / 60);
    std::snprintf(text, sizeof text, "%ld h %02ld min", t / 60, t % 60);
  } else {
    std::snprintf(text, sizeof text, "%.0f days", s / 86400);
  }
  return text;
}

RunResult Solve(const RunOptions& o, const std::atomic<bool>& stop) {
  Shared shared;
  // The searches stop on this: the signal's stop, or a timed run's game
  // that nothing can better, both seen by the watch below.
  std::atomic<bool> halt{false};
  bool atBound = false;
  Context c{o, halt, std::nullopt, shared, {}};
  if (o.seconds) {
    c.deadline = shared.begin + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(*o.seconds));
  }
  c.limits.stop = &halt;
  c.limits.deadline = c.deadline;
  c.limits.stabilize = o.stabilize;
  c.limits.playouts = &shared.playouts;
  c.limits.bestScore = &shared.bestScore;
  c.limits.better = [&shared](const Game& g) { shared.Offer(g); };
  if (o.start != nullptr) shared.Offer(*o.start);

  Game best;
  std::thread search([&] {
    if (o.randomPlayouts == 0 && o.mode == Mode::Shared) {
      best = SharedSearches(c);
    } else {
      std::vector<Game> results(static_cast<size_t>(o.threads));
      std::vector<std::thread> threads;
      for (int t = 0; t < o.threads; ++t) {
        threads.emplace_back([&, t] {
          results[t] = o.randomPlayouts > 0 ? RandomGames(c, t) : IndependentSearches(c, t);
        });
      }
      for (auto& t : threads) t.join();
      // The first thread's among equals, so that a seed names one game.
      for (auto& g : results) {
        if (g.score > best.score) best = std::move(g);
      }
    }
    shared.finished = true;
  });

  // Watched from here: the best kept every few seconds; a progress line on
  // a terminal twice a second, rewritten in place, and into a pipe or a
  // file a line every five seconds.
  const bool terminal = isatty(2) != 0;
  const auto every = std::chrono::milliseconds(terminal ? 500 : 5000);
  auto nextLine = shared.begin + every;
  std::optional<Clock::time_point> lastKeep;
  uint64_t kept = 0;
  bool shown = false;
  size_t shownLength = 0;
  auto watch = [&] {
    if (stop.load()) halt = true;
    if (o.seconds && !atBound && shared.bestScore.load() >= engine::kBestScore) {
      atBound = true;
      halt = true;
    }
  };
  watch();
  while (!shared.finished.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    watch();
    const auto now = Clock::now();
    if (o.keep && (!lastKeep || now - *lastKeep >= std::chrono::duration<double>(o.keepEvery))) {
      Game g;
      {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.version != kept) {
          g = shared.best;
          kept = shared.version;
        }
      }
      if (g.score >= 0) {
        o.keep(g, false);
        lastKeep = now;
      }
    }
    if (o.progress && now >= nextLine) {
      const std::string line =
          ProgressLine(o, shared, std::chrono::duration<double>(now - shared.begin).count());
      if (terminal) {
        // Spaces wipe what a longer line before left.
        std::fprintf(stderr, "\r%-*s", static_cast<int>(shownLength), line.c_str());
        shownLength = line.size();
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
      std::fflush(stderr);
      shown = true;
      nextLine = now + every;
    }
  }
  search.join();
  if (o.progress && terminal && shown) std::fputc('\n', stderr);

  RunResult r;
  r.playouts = shared.playouts.load();
  r.searches = shared.searches.load();
  r.givenUp = shared.givenUp.load();
  r.seconds = std::chrono::duration<double>(Clock::now() - shared.begin).count();
  r.bestAt = shared.bestAt;
  r.bestSeen = shared.bestScore.load();
  r.best = std::move(best);
  r.atBound = atBound;
  if (atBound && shared.best.score > r.best.score) r.best = shared.best;  // never less than seen
  if (o.keep && r.best.score >= 0) o.keep(r.best, true);
  return r;
}

}  // namespace quinta::solver
