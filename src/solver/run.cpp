#include "solver/run.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace solver {

namespace {

using Clock = std::chrono::steady_clock;

// A seed of its own for every thread and every search of it.
uint64_t Mix(uint64_t seed, uint64_t thread, uint64_t search) {
  uint64_t x = seed * 0x9e3779b97f4a7c15ULL ^ (thread + 1) * 0xbf58476d1ce4e5b9ULL ^
               (search + 1) * 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

struct Shared {
  std::atomic<uint64_t> playouts{0};
  std::atomic<int> bestScore{-1};
  std::atomic<bool> finished{false};
};

// One thread's searches; its best game, the first found among equals.
engine::Game Worker(const RunOptions& o, int thread, const std::atomic<bool>& stop,
                    std::optional<Clock::time_point> deadline, Shared& shared) {
  engine::Game best;
  if (o.start != nullptr) best = *o.start;
  const engine::Position root = engine::Position::Start();
  uint64_t pending = 0;
  auto counted = [&] {
    if (++pending == 64) {
      shared.playouts.fetch_add(pending, std::memory_order_relaxed);
      pending = 0;
    }
  };
  auto seen = [&](int score) {
    int known = shared.bestScore.load(std::memory_order_relaxed);
    while (score > known && !shared.bestScore.compare_exchange_weak(known, score)) {
    }
  };
  if (o.randomPlayouts > 0) {
    engine::Rng rng(Mix(o.seed, static_cast<uint64_t>(thread), 0));
    // The playouts are shared out by number, so that a count repeats.
    for (long i = thread; i < o.randomPlayouts && !stop.load(std::memory_order_relaxed);
         i += o.threads) {
      engine::Game g;
      g.score = o.rulesRandom ? engine::RandomRulesPlayout(root, rng, &g.moves)
                              : engine::RandomPlayout(root, rng, &g.moves);
      counted();
      if (g.score > best.score) {
        seen(g.score);
        best = std::move(g);
      }
    }
  } else {
    for (uint64_t search = 0;; ++search) {
      engine::NrpaOptions n;
      n.level = o.level;
      n.iterations = o.iterations;
      n.stop = &stop;
      if (deadline) n.outOfTime = [at = *deadline] { return Clock::now() >= at; };
      n.onPlayout = counted;
      n.onBest = [&](const engine::Game& g) { seen(g.score); };
      engine::Nrpa nrpa(root, n, Mix(o.seed, static_cast<uint64_t>(thread), search));
      engine::Game g = nrpa.Run(search == 0 ? o.start : nullptr);
      if (g.score > best.score) best = std::move(g);
      if (!deadline || stop.load() || Clock::now() >= *deadline) break;
    }
  }
  shared.playouts.fetch_add(pending, std::memory_order_relaxed);
  return best;
}

void ShowProgress(const RunOptions& o, const Shared& shared, double elapsed, bool last) {
  const double rate = elapsed > 0 ? static_cast<double>(shared.playouts.load()) / elapsed : 0;
  char budget[32] = "";
  if (o.seconds) std::snprintf(budget, sizeof budget, " / %.0f s", *o.seconds);
  std::fprintf(stderr, "%s%7.1f s%s   best %d   %.0f playouts/s%s", isatty(2) ? "\r" : "", elapsed,
               budget, shared.bestScore.load(), rate, last || !isatty(2) ? "\n" : "   ");
  std::fflush(stderr);
}

}  // namespace

RunResult Solve(const RunOptions& o, const std::atomic<bool>& stop) {
  const Clock::time_point begin = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (o.seconds) {
    deadline = begin + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(*o.seconds));
  }
  Shared shared;
  if (o.start != nullptr) shared.bestScore = o.start->score;
  std::vector<engine::Game> results(static_cast<size_t>(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    threads.emplace_back([&, t] { results[t] = Worker(o, t, stop, deadline, shared); });
  }
  // Watched from here: a line every half second on a terminal, every ten
  // seconds into a file.
  std::thread watcher([&] {
    const auto every = std::chrono::milliseconds(isatty(2) ? 500 : 10000);
    auto next = Clock::now() + every;
    while (!shared.finished.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (o.progress && Clock::now() >= next) {
        ShowProgress(o, shared, std::chrono::duration<double>(Clock::now() - begin).count(), false);
        next += every;
      }
    }
  });
  for (auto& t : threads) t.join();
  shared.finished = true;
  watcher.join();

  RunResult r;
  for (auto& g : results) {
    if (g.score > r.best.score) r.best = std::move(g);
  }
  r.playouts = shared.playouts.load();
  r.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  if (o.progress) ShowProgress(o, shared, r.seconds, true);
  return r;
}

}  // namespace solver
