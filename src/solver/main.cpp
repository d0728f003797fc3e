// quinta-solve: searches for the best game of QUINTA and writes it as a game
// record, a script that plays it through the program, and a picture.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "solver/options.h"
#include "solver/picture.h"
#include "solver/record.h"
#include "solver/run.h"
#include "util/printable.h"
#include "util/safe_file.h"

namespace {

using quinta::util::Printable;

constexpr size_t kMostRecord = 1 << 20;

std::atomic<bool> interrupted{false};

extern "C" void OnStop(int) {
  interrupted.store(true);
  // A second signal ends at once.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &plain, nullptr);
}

void CatchStops() {
  struct sigaction a {};
  a.sa_handler = OnStop;
  sigemptyset(&a.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &a, nullptr);
  // A closed pipe on standard output is no reason to lose the search.
  signal(SIGPIPE, SIG_IGN);
}

void Say(const std::string& message) {
  std::fprintf(stderr, "quinta-solve: %s\n", message.c_str());
}

std::string Named(const std::string& path) {
  return Printable(path, 200);
}

// 0 and the game, or the exit status after saying why.
int LoadRecord(const std::string& path, quinta::engine::Game& game) {
  // A record named on the command line may well be a link to one.
  const quinta::util::ReadResult file =
      quinta::util::ReadFileSafely(path, kMostRecord, quinta::util::Links::Follow);
  if (!file.ok()) {
    Say("cannot read the record " + Printable(file.error, 300));
    return 66;
  }
  const quinta::solver::ReadResult r = quinta::solver::ReadRecord(file.bytes);
  if (r.error) {
    Say(Named(path) + ":" + std::to_string(r.error->line) + ": " + r.error->reason);
    return 65;
  }
  game = r.game;
  return 0;
}

// The three outputs of a game, written only while they are better than
// what OUT.game held before the run.
class Outputs {
 public:
  explicit Outputs(std::string base) : base_(std::move(base)) {}

  // 0, or 73 after saying why no game could be written there.
  int Check() {
    for (const char* ext : {".game", ".script", ".png"}) {
      std::string why;
      if (!quinta::util::CheckWritable(base_ + ext, &why)) {
        Say("cannot write " + Printable(why, 300));
        return 73;
      }
    }
    const quinta::util::ReadResult old = quinta::util::ReadFileSafely(base_ + ".game", kMostRecord);
    // A FIFO, a link or a device there is replaced, never followed.
    if (old.status != quinta::util::ReadStatus::Ok) return 0;
    const quinta::solver::ReadResult r = quinta::solver::ReadRecord(old.bytes);
    if (r.error) {
      Say(Named(base_) + ".game is not a game record (line " + std::to_string(r.error->line) +
          ": " + r.error->reason + "), so it is not replaced");
      return 73;
    }
    before_ = r.game.score;
    return 0;
  }

  int before() const { return before_; }
  int written() const { return written_; }
  bool failed() const { return failed_; }

  void Keep(const quinta::engine::Game& g, bool final) {
    // The final game may equal one kept during the run, in another order
    // of moves: it is the one the seed names.
    if (g.score <= before_ || (!final && g.score <= written_)) return;
    std::string why;
    const bool ok =
        quinta::util::WriteFileSafely(base_ + ".game", quinta::solver::WriteRecord(g), &why) &&
        quinta::util::WriteFileSafely(base_ + ".script", quinta::solver::WriteScript(g, name_),
                                      &why) &&
        quinta::util::WriteFileSafely(base_ + ".png", quinta::solver::BoardPicture(g), &why);
    if (ok) {
      written_ = g.score;
      failed_ = false;
    } else if (!failed_ || final) {
      // Once, and at the end; a later write may succeed again.
      Say("cannot write " + Printable(why, 300));
      failed_ = true;
    }
  }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string base_, name_;
  int before_ = -1, written_ = -1;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  quinta::solver::CommandLine c;
  std::string error;
  if (!quinta::solver::ParseCommandLine(argc, argv, c, error)) {
    Say(error);
    return 64;
  }
  switch (c.action) {
    case quinta::solver::CommandLine::Action::Help:
      std::fputs(quinta::solver::HelpText(cores).c_str(), stdout);
      return 0;
    case quinta::solver::CommandLine::Action::Version:
      std::puts("quinta-solve " QUINTA_VERSION);
      return 0;
    case quinta::solver::CommandLine::Action::Verify: {
      quinta::engine::Game game;
      if (const int status = LoadRecord(c.verify, game); status != 0) return status;
      quinta::engine::Position p = quinta::engine::Position::Start();
      for (quinta::engine::Move m : game.moves) p.Play(m);
      quinta::engine::MoveList left;
      p.Moves(left);
      std::printf("%s: a game of score %d, %zu moves%s\n", Named(c.verify).c_str(), game.score,
                  game.moves.size(),
                  left.size == 0 ? ", to its end" : ", with lines still to make");
      return 0;
    }
    case quinta::solver::CommandLine::Action::Search:
      break;
  }

  quinta::engine::Game start;
  if (!c.from.empty()) {
    if (const int status = LoadRecord(c.from, start); status != 0) return status;
    c.run.start = &start;
  }
  Outputs out(c.output);
  out.SetName(c.name);
  if (const int status = out.Check(); status != 0) return status;
  c.run.keep = [&out](const quinta::engine::Game& g, bool final) { out.Keep(g, final); };
  CatchStops();
  const quinta::solver::RunResult r = quinta::solver::Solve(c.run, interrupted);

  const double rate = r.seconds > 0 ? static_cast<double>(r.playouts) / r.seconds : 0;
  std::string searches;
  if (c.run.randomPlayouts == 0) {
    searches = ", searches " + std::to_string(r.searches) + " (" + std::to_string(r.givenUp) +
               " given up)";
  }
  std::printf("score %d after %s (%.1f s), %llu playouts (%.0f a second)%s, the best at %s%s\n",
              r.best.score, quinta::solver::Duration(r.seconds).c_str(), r.seconds,
              static_cast<unsigned long long>(r.playouts), rate, searches.c_str(),
              quinta::solver::Duration(r.bestAt).c_str(), interrupted.load() ? ", stopped" : "");
  const std::string base = Named(c.output);
  if (r.best.score < 0) {
    std::printf("no game was found: nothing written\n");
  } else if (out.failed()) {
    return 73;
  } else if (out.written() < 0) {
    std::printf("%s.game holds a game of %d already: kept\n", base.c_str(), out.before());
  } else {
    std::printf("wrote %s.game, %s.script and %s.png\n", base.c_str(), base.c_str(), base.c_str());
  }
  return 0;
}
