// Screenshots and kept games while their folder is swapped for a link, again
// and again: every file lands in, and every old game goes from, the folder
// that was checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "host/games.h"
#include "host/outputs.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

TEST(Screenshots, AFolderSwappedForALinkTakesNothing) {
  const fs::path dir = quinta::testing::FreshTestFolder("shots-");
  const fs::path drive = dir / "drive", outside = dir / "outside";
  fs::create_directories(drive / "screenshots");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, drive / "swap");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // The folder and the link change places in one step, each time.
    while (!done.load()) {
      ::renameat2(AT_FDCWD, (drive / "screenshots").c_str(), AT_FDCWD, (drive / "swap").c_str(),
                  RENAME_EXCHANGE);
    }
  });
  int written = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    fs::path file;
    std::string error;
    if (quinta::host::WriteScreenshot(drive, "png", file, &error)) {
      ++written;
    } else {
      ++refused;
      // Refused as what the open saw: the link, or the folder swapped back
      // as it was opened (opened again a few times first).
      EXPECT_TRUE(error.find("is a link") != std::string::npos ||
                  error.find("changed while it was opened") != std::string::npos)
          << error;
    }
  }
  done.store(true);
  swapper.join();
  EXPECT_TRUE(fs::is_empty(outside));
  const fs::path real =
      fs::is_symlink(drive / "screenshots") ? drive / "swap" : drive / "screenshots";
  EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), written);
  EXPECT_EQ(written + refused, 400);
  fs::remove_all(dir);
}

TEST(KeptGames, AFolderSwappedForALinkLosesNothingOutside) {
  const fs::path dir = quinta::testing::FreshTestFolder("games-");
  const fs::path drive = dir / "drive", outside = dir / "outside";
  fs::create_directories(drive / "games");
  fs::create_directories(outside);
  // The same names on both sides: the oldest, due to go, are outside too,
  // each a game of the table there, so that one read through the link
  // would keep its namesake inside.
  for (int k = 0; k < quinta::host::kKeptGames; ++k) {
    const std::string name = "20000101-0000" + std::to_string(10 + k) + "-00.game";
    quinta::testing::Spit(drive / "games" / name, "# score 1\n");
    quinta::testing::Spit(outside / name, "# score 1\n# name OUT\n");
  }
  fs::create_directory_symlink(outside, drive / "swap");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) {
      ::renameat2(AT_FDCWD, (drive / "games").c_str(), AT_FDCWD, (drive / "swap").c_str(),
                  RENAME_EXCHANGE);
    }
  });
  quinta::machine::GameReport game;
  game.table = {{"OUT", 1}};
  for (int i = 0; i < 40; ++i) quinta::host::KeepGame(drive, game);
  done.store(true);
  swapper.join();
  const fs::path real = fs::is_symlink(drive / "games") ? drive / "swap" : drive / "games";
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()),
            quinta::host::kKeptGames);
  EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()),
            quinta::host::kKeptGames);
  fs::remove_all(dir);
}

}  // namespace
