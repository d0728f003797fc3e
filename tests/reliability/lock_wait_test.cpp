// A game that holds the table while it saves, stopped there for longer than
// any wait would once give up: the other game waits for it, says so, and
// neither entry is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game_end.h"
#include "support/files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One game's end in a process of its own, with its standard error in `err`.
[[noreturn]] void Game(const fs::path& drive, int go, int16_t score, const std::string& name,
                       const fs::path& err, const char* delayUs) {
  const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, 2);
  quinta::testing::GameEnd(drive, go, score, name, delayUs);
}

pid_t StartGame(const fs::path& drive, int16_t score, const std::string& name, const fs::path& err,
                const char* delayUs) {
  int gate[2];
  if (::pipe(gate) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own, whose parent is this test: it is never orphaned
    // while the test runs, so a stopped game gets no hangup however the test
    // was started, and is hung up if the test dies.
    ::setpgid(0, 0);
    ::close(gate[1]);
    Game(drive, gate[0], score, name, err, delayUs);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  return pid;
}

// Whether some process holds the lock on the file the name holds now.
bool Held(const fs::path& table) {
  const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// How a game ended: "status N", "signal N".
std::string Ended(int status) {
  if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "?";
}

std::string ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "not waited for";
  return Ended(status);
}

TEST(LockWait, AGameStoppedWhileItSavesLosesNoEntryOfEither) {
  const fs::path dir = quinta::testing::FreshTestFolder("lock-wait-");
  const fs::path drive = dir / "drive", table = drive / "QUINTA.HSC";
  fs::create_directories(drive);
  quinta::testing::Spit(table, std::string(360, '\0'));
  // The first game saves slowly, and is stopped as soon as it holds the table.
  pid_t first = -1;
  for (int attempt = 0; attempt < 20 && first < 0; ++attempt) {
    first = StartGame(drive, 50, "FIRST", dir / "first.txt", "20000");
    ASSERT_GT(first, 0);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!Held(table) && std::chrono::steady_clock::now() < until) {
    }
    ::kill(first, SIGSTOP);
    // The signal may land some instructions later: the lock is looked at
    // again only once the game has stopped.
    int stopped = 0;
    ASSERT_EQ(::waitpid(first, &stopped, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    if (!Held(table)) {  // stopped past its hold: once more
      ::kill(first, SIGCONT);
      ASSERT_EQ(ExitStatus(first), "status 0");
      quinta::testing::Spit(table, std::string(360, '\0'));
      first = -1;
    }
  }
  ASSERT_GT(first, 0) << "the first game was never stopped while it held the table";

  const pid_t second = StartGame(drive, 40, "SECOND", dir / "second.txt", "0");
  ASSERT_GT(second, 0);
  // Past the 10 s after which the wait once went on without the lock.
  std::this_thread::sleep_for(12s);
  int early = 0;
  const bool ended = ::waitpid(second, &early, WNOHANG) == second;
  EXPECT_FALSE(ended) << "the second game did not wait: it ended with " << Ended(early);
  ::kill(first, SIGCONT);
  EXPECT_EQ(ExitStatus(first), "status 0");
  if (!ended) {
    EXPECT_EQ(ExitStatus(second), "status 0");
  }

  const std::string after = quinta::testing::Slurp(table);
  ASSERT_EQ(after.size(), 360u);
  EXPECT_NE(after.find("FIRST"), std::string::npos);
  EXPECT_NE(after.find("SECOND"), std::string::npos);
  // One line for the 10 s, naming the drive.
  const std::string said = quinta::testing::Slurp(dir / "second.txt");
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("waiting for another game to save its scores"), std::string::npos) << said;
  EXPECT_NE(said.find(drive.string()), std::string::npos) << said;
  fs::remove_all(dir);
}

// A headless game while something else holds the table: it waits in wall
// time, says so every 10 s, and saves once the hold ends; a hold that
// outlasts its idle limit is given up, said, and the entry not saved.
TEST(LockWait, AHeadlessGameWaitsForTheTableOrSaysItGaveUp) {
  const fs::path dir = quinta::testing::FreshTestFolder("headless-wait-");
  const fs::path drive = dir / "drive", table = drive / "QUINTA.HSC";
  fs::create_directories(drive);
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
  struct Case {
    const char* idleLimit;
    std::chrono::seconds hold;
    int status;
    const char* said;  // on standard error, with the waits' notices
    bool saved;
  } cases[] = {
      {"30000", 12s, 0, "still waiting", true},
      {"3000", 5s, 74,
       "given up after 3000 ms\nquinta: the high scores were not saved: drive/QUINTA.HSC\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idleLimit);
    const std::string empty(360, '\0');
    quinta::testing::Spit(table, empty);
    const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::thread release([fd, &c] {
      std::this_thread::sleep_for(c.hold);
      ::close(fd);
    });
    const int status = quinta::testing::RunShell(
        "cd '" + dir.string() +
        "' && timeout 60 '" QUINTA_BINARY_DIR "/quinta' --headless --drive drive --idle-limit " +
        c.idleLimit +
        " --script '" QUINTA_SOURCE_DIR "/tests/reliability/game_new.txt' >out.txt 2>err.txt");
    release.join();
    const std::string err = quinta::testing::Slurp(dir / "err.txt");
    EXPECT_EQ(status, c.status) << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(quinta::testing::Slurp(table).find("MAX") != std::string::npos, c.saved) << err;
  }
  fs::remove_all(dir);
}

}  // namespace
