// quinta-solve: searches for the best game of QUINTA and writes it as a game
// record, a script that plays it through the program, and a picture.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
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
int LoadRecord(const char* option, const std::string& path, quinta::engine::Game& game) {
  // A record named on the command line may well be a link to one.
  const quinta::util::ReadResult file =
      quinta::util::ReadFileSafely(path, kMostRecord, quinta::util::Links::Follow);
  if (!file.ok()) {
    std::string why = file.error;
    if (why.rfind(Named(path) + ": ", 0) == 0) why.erase(0, Named(path).size() + 2);
    Say(std::string(option) + " " + Named(path) + ": cannot read it: " + Printable(why, 300));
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

// The score of the game record at `path`: -1 where there is none to keep
// (no file, or a FIFO, link or device, which is replaced and never
// followed), or nothing with `why` set when what is there may not be
// replaced (a record that cannot be read, or is not one).
std::optional<int> ScoreOnDisk(const std::string& path, std::string& why) {
  using quinta::util::ReadStatus;
  const quinta::util::ReadResult old = quinta::util::ReadFileSafely(path, kMostRecord);
  if (old.status == ReadStatus::Missing || old.status == ReadStatus::NotRegular) return -1;
  if (!old.ok()) {
    why = Printable(old.error, 300) + ", so it is not replaced";
    return std::nullopt;
  }
  const quinta::solver::ReadResult r = quinta::solver::ReadRecord(old.bytes);
  if (r.error) {
    why = Named(path) + " is not a game record (line " + std::to_string(r.error->line) + ": " +
          r.error->reason + "), so it is not replaced";
    return std::nullopt;
  }
  return r.game.score;
}

// Held on the outputs' folder while the game there is read and replaced, so
// that two solvers given one -o end with the better game of the two.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The three outputs of a game, written only while they are better than the
// game that OUT.game holds when they would be.
class Outputs {
 public:
  explicit Outputs(std::string base) : base_(std::move(base)) {}

  // 0, or 73 after saying why no game could be written there.
  int Check() {
    for (const char* ext : {".game", ".script", ".png"}) {
      std::string why;
      if (!quinta::util::CheckWritable(base_ + ext, &why)) {
        Say("--output " + Named(base_) + ": cannot create " + Printable(why, 300));
        return 73;
      }
    }
    std::string why;
    const std::optional<int> score = ScoreOnDisk(base_ + ".game", why);
    if (!score) {
      Say(why);
      return 73;
    }
    before_ = *score;
    return 0;
  }

  int before() const { return before_; }
  int written() const { return written_; }
  bool failed() const { return failed_; }

  void Keep(const quinta::engine::Game& g, bool final) {
    // The final game may equal one kept during the run, in another order
    // of moves: it is the one the seed names.
    if (g.score <= before_ || (!final && g.score <= written_)) return;
    const FolderLock lock(base_ + ".game");
    // Another solver, or the user, may have put a better game there since.
    std::string why;
    const std::optional<int> now = ScoreOnDisk(base_ + ".game", why);
    if (!now || (*now > written_ && *now >= g.score)) {
      if (!now && (!failed_ || final)) {
        Say(why);
        failed_ = true;
      }
      if (now) before_ = std::max(before_, *now);
      return;
    }
    // The game last: it names the set, and a stop before it leaves the old
    // game, which the next better one replaces with its own set.
    const bool ok =
        quinta::util::WriteFileSafely(base_ + ".script",
                                      quinta::solver::WriteScript(g, name_, language_), &why) &&
        quinta::util::WriteFileSafely(base_ + ".png", quinta::solver::BoardPicture(g), &why) &&
        quinta::util::WriteFileSafely(base_ + ".game", quinta::solver::WriteRecord(g), &why);
    if (ok) {
      written_ = g.score;
      failed_ = false;
    } else if (!failed_ || final) {
      // Once, and at the end; a later write may succeed again.
      Say("--output " + Named(base_) + ": cannot write " + Printable(why, 300));
      failed_ = true;
    }
  }
  void SetName(std::string name, quinta::solver::Language language) {
    name_ = std::move(name);
    language_ = language;
  }

 private:
  std::string base_, name_;
  quinta::solver::Language language_ = quinta::solver::Language::French;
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
      if (const int status = LoadRecord("--verify", c.verify, game); status != 0) return status;
      quinta::engine::Position p = quinta::engine::Position::Start();
      for (quinta::engine::Move m : game.moves) p.Play(m);
      quinta::engine::MoveList left;
      p.Moves(left);
      std::printf("%s: a game of score %d, %zu moves%s\n", Named(c.verify).c_str(), game.score,
                  game.moves.size(),
                  left.size == 0 ? ", to its end" : ", with lines still to make");
      return 0;
    }
    case quinta::solver::CommandLine::Action::Link: {
      quinta::engine::Game game;
      if (const int status = LoadRecord("--link", c.verify, game); status != 0) return status;
      const std::string code = quinta::util::EncodeLink(quinta::solver::ToRecordMoves(game));
      std::printf("%s%s\n", c.base.empty() ? "" : (c.base + "#g=").c_str(), code.c_str());
      return 0;
    }
    case quinta::solver::CommandLine::Action::Search:
      break;
  }

  quinta::engine::Game start;
  if (!c.from.empty()) {
    if (const int status = LoadRecord("--from", c.from, start); status != 0) return status;
    c.run.start = &start;
  }
  Outputs out(c.output);
  out.SetName(c.name, c.language);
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
  std::printf("score %d after %s (%.1f s), %llu games (%.0f games/s)%s, the best at %s%s\n",
              r.best.score, quinta::solver::Duration(r.seconds).c_str(), r.seconds,
              static_cast<unsigned long long>(r.playouts), rate, searches.c_str(),
              quinta::solver::Duration(r.bestAt).c_str(), interrupted.load() ? ", stopped" : "");
  if (r.atBound) {
    std::printf("no game scores more than %d: the search ended there\n",
                quinta::engine::kBestScore);
  }
  const std::string base = Named(c.output);
  if (r.best.score < 0) {
    std::printf("no game was found: nothing written\n");
  } else if (out.failed()) {
    return 73;
  } else if (out.written() < 0 || out.before() > out.written()) {
    std::printf("%s.game holds a game of %d already: kept\n", base.c_str(), out.before());
  } else {
    std::printf("wrote %s.game, %s.script and %s.png\n", base.c_str(), base.c_str(), base.c_str());
  }
  return 0;
}
