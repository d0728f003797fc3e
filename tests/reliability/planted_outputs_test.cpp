// Whatever is planted at a name the run writes (a link, a link leading
// nowhere, a FIFO, a folder), nothing outside is touched and the run never
// waits on it; a file the run reads is read only when it is a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;

struct Output {
  const char* option;  // empty: a file the script's shot or text writes
  const char* name;    // where it lands, from the run's folder
};

constexpr Output kOutputs[] = {
    {"--record", "out/rec.txt"},
    {"--final-shot", "out/final.png"},
    {"--screen-dump", "out/dump.txt"},
    {"--sound-log", "out/sound.txt"},
    {"", "shots/pic.png"},
    {"", "shots/screen.txt"},
};

TEST(PlantedOutputs, LeaveTheOutsideUntouched) {
  for (const Output& o : kOutputs) {
    for (const std::string kind : {"link", "dangling", "fifo", "folder"}) {
      SCOPED_TRACE(std::string(o.name) + " as " + kind);
      const fs::path dir =
          FreshTestFolder("planted-") / (kind + fs::path(o.name).filename().string());
      fs::create_directories(dir / "out");
      fs::create_directories(dir / "shots");
      fs::create_directories(dir / "drive");
      const fs::path at = dir / o.name, outside = dir / "outside.txt";
      Spit(outside, "keep");
      if (kind == "link") fs::create_symlink(outside, at);
      if (kind == "dangling") fs::create_symlink(dir / "made.txt", at);
      if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
      }
      if (kind == "folder") fs::create_directory(at);
      Spit(dir / "script.txt", "wait 200\nshot pic\ntext screen\nquit\n");
      std::string cmd = "cd '" + dir.string() +
                        "' && timeout 20 '" QUINTA_BINARY_DIR
                        "/quinta' --headless --drive drive --shots shots --script script.txt";
      if (*o.option != '\0') cmd += std::string(" ") + o.option + " " + o.name;
      const auto start = std::chrono::steady_clock::now();
      const int status = RunShell(cmd + " >out.txt 2>err.txt");
      const std::string err = Slurp(dir / "err.txt");
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
      EXPECT_EQ(Slurp(outside), "keep");
      EXPECT_FALSE(fs::exists(dir / "made.txt"));
      if (kind == "folder") {
        // Refused before the run when it is an option's file; a shot stops there.
        EXPECT_EQ(status, 73) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(at)));
      } else {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
      }
      for (const char* folder : {"out", "shots"}) {
        for (const auto& e : fs::directory_iterator(dir / folder)) {
          EXPECT_NE(e.path().filename().string().rfind(".quinta-", 0), 0u) << e.path();
        }
      }
    }
  }
}

// Every output is checked before the run: one that cannot be written ends
// it at once with 73, and nothing of the run is played or written.
TEST(PlantedOutputs, AnOutputThatCannotBeWrittenEndsTheRunBeforeItStarts) {
  for (const char* option : {"--record", "--final-shot", "--screen-dump", "--sound-log"}) {
    SCOPED_TRACE(option);
    const fs::path dir = FreshTestFolder("unwritable-") / (option + 2);
    fs::create_directories(dir / "drive");
    Spit(dir / "script.txt", "wait 200\nshot pic\n");
    const std::string cmd = "cd '" + dir.string() +
                            "' && timeout 20 '" QUINTA_BINARY_DIR
                            "/quinta' --headless --drive drive --shots shots --script script.txt " +
                            option + " missing/file >out.txt 2>err.txt";
    EXPECT_EQ(RunShell(cmd), 73);
    const std::string err = Slurp(dir / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("missing/file"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "shots" / "pic.png"));
    EXPECT_EQ(Slurp(dir / "out.txt"), "");
  }
  // The shots folder too, when the script takes shots.
  const fs::path dir = FreshTestFolder("unwritable-shots-");
  fs::create_directories(dir / "drive");
  Spit(dir / "shots", "a file");
  Spit(dir / "script.txt", "text screen\n");
  EXPECT_EQ(RunShell("cd '" + dir.string() +
                     "' && timeout 20 '" QUINTA_BINARY_DIR
                     "/quinta' --headless --drive drive --shots shots --script script.txt"
                     " >out.txt 2>err.txt"),
            73);
  EXPECT_NE(Slurp(dir / "err.txt").find("shots"), std::string::npos);
}

// A script that is a FIFO or a device gives its status at once.
TEST(PlantedInputs, AScriptThatIsNoFileIsRefusedAtOnce) {
  const fs::path dir = FreshTestFolder("planted-in-");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  for (const char* name : {"fifo", "zero"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        RunShell("cd '" + dir.string() +
                 "' && timeout 20 '" QUINTA_BINARY_DIR "/quinta' --headless --drive . --script " +
                 name + " >out.txt 2>err.txt"),
        64)
        << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
    EXPECT_NE(Slurp(dir / "err.txt").find("not a regular file"), std::string::npos) << name;
  }
}

}  // namespace
