// Two games on one drive saving their scores at the same moment, again and
// again: each read the table before the other saved, and neither entry may
// be lost, nor the table be left empty or torn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_end.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

TEST(TwoGames, SavingAtOnceLoseNoEntry) {
  const fs::path drive = quinta::testing::FreshTestFolder("quinta_two_games_");
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t pids[2];
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
      names[i] = "R" + std::to_string(round) + "G" + std::to_string(i);
      pids[i] = ::fork();
      ASSERT_GE(pids[i], 0);
      if (pids[i] == 0) {
        ::close(gate[1]);
        // Every change to the disk slowed down, so that the saves overlap.
        quinta::testing::GameEnd(drive, gate[0], static_cast<int16_t>(1000 + 2 * round + i),
                                 names[i], "300");
      }
    }
    ::close(gate[0]);
    ::close(gate[1]);  // both games go at once
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string table = quinta::testing::Slurp(drive / "QUINTA.HSC");
    ASSERT_EQ(table.size(), 360u);
    for (const auto& n : names) ASSERT_NE(table.find(n), std::string::npos) << n << " was lost";
  }
  for (const auto& e : fs::directory_iterator(drive)) {
    EXPECT_EQ(e.path().filename(), "QUINTA.HSC") << "left behind";
  }
  fs::remove_all(drive);
}

// The drive's folder renamed away and replaced by a link to another folder
// while a game runs: the game saves where it started, and the other folder
// gets nothing.
TEST(SwappedDrive, TheTableIsSavedWhereTheGameStarted) {
  const fs::path dir = quinta::testing::FreshTestFolder("swapped-drive-");
  const fs::path drive = dir / "drive", away = dir / "away", other = dir / "other";
  fs::create_directories(drive);
  fs::create_directories(other);
  quinta::testing::Spit(other / "QUINTA.HSC", std::string(360, '\0'));
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(gate[1]);
    quinta::testing::GameEnd(drive, gate[0], 100, "HELD", "0");
  }
  ::close(gate[0]);
  // The game has read its table (none) before it waits at the gate.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::rename(drive, away);
  fs::create_directory_symlink(other, drive);
  ::close(gate[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(quinta::testing::Slurp(away / "QUINTA.HSC").find("HELD"), std::string::npos);
  EXPECT_EQ(quinta::testing::Slurp(other / "QUINTA.HSC"), std::string(360, '\0'));
  EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
