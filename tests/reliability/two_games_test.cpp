// Two games on one drive saving their scores at the same moment, again and
// again: each read the table before the other saved, and neither entry may
// be lost, nor the table be left empty or torn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
