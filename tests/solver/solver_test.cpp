#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome Solve(const fs::path& dir, const std::string& args) {
  Outcome r;
  r.status = RunShell(std::string(SOLVE_EXE) + " " + args + " > " + (dir / "out.txt").string() +
                      " 2> " + (dir / "err.txt").string());
  r.out = Slurp(dir / "out.txt");
  r.err = Slurp(dir / "err.txt");
  return r;
}

int ScoreOf(const std::string& out) {
  const size_t at = out.find("score ");
  return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestFolder("solver-"); }
  // A small search; its outputs are dir/NAME.game, .script and .png.
  Outcome Small(const std::string& name, const std::string& more = "") {
    return Solve(dir, "--level 1 --iterations 30 --threads 2 --seed 5 -q -o " +
                          (dir / name).string() + " " + more);
  }
  fs::path dir;
};

TEST_F(SolverTest, SameSeedSameGameAndEveryOutputChecksOut) {
  const Outcome a = Small("a"), b = Small("b");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const int score = ScoreOf(a.out);
  EXPECT_GT(score, 100);
  EXPECT_EQ(Slurp(dir / "a.game"), Slurp(dir / "b.game"));
  EXPECT_EQ(Slurp(dir / "a.script"), Slurp(dir / "b.script"));

  const Outcome v = Solve(dir, "--verify " + (dir / "a.game").string());
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_EQ(ScoreOf(v.out), score) << v.out;
  EXPECT_NE(v.out.find("to its end"), std::string::npos) << v.out;

  // A PNG of the board, as wide as the game's grid with its margins.
  const std::string png = Slurp(dir / "a.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<uint8_t>(png[18]) * 256 + static_cast<uint8_t>(png[19]), 468);

  // Going on from the record never ends below it.
  const Outcome more = Small("c", "--from " + (dir / "a.game").string());
  ASSERT_EQ(more.status, 0) << more.err;
  EXPECT_GE(ScoreOf(more.out), score);
}

TEST_F(SolverTest, TheScriptPlaysTheGameIntoTheHighScores) {
  const Outcome a = Small("a", "--name ZEPHYR");
  ASSERT_EQ(a.status, 0) << a.err;
  const fs::path drive = dir / "drive";
  fs::create_directories(drive);
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
  const int status =
      RunShell(std::string(QUINTA_EXE) + " --headless --script " + (dir / "a.script").string() +
               " --drive " + drive.string() + " > " + (dir / "game.txt").string() + " 2>&1");
  ASSERT_EQ(status, 0) << Slurp(dir / "game.txt");
  const std::string table = Slurp(drive / "QUINTA.HSC");
  ASSERT_EQ(table.size(), 360u);
  EXPECT_EQ(table.substr(0, 7), std::string("\x06ZEPHYR"));
  EXPECT_EQ(static_cast<uint8_t>(table[16]) + 256 * static_cast<uint8_t>(table[17]),
            ScoreOf(a.out));
}

TEST_F(SolverTest, ABrokenRecordIsRefusedWithItsLineAndReason) {
  struct Case {
    const char* record;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"# from the start\n6,4 2 6,4\n11,4 2 7,4\n", 3, "shares the link from 7,4"},
      {"6,4 2 6,4\n6,4 2 6,4\n", 2, "the cell 6,4 is taken"},
      {"0,0 2 0,0\n", 1, "the line's point 1,0 is free"},
      {"6,4 2 7,4\n", 1, "does not pass through 6,4"},
      {"3,3 spare\n", 1, "no spare token is held"},
      {"\n\n18,2 0 18,2\n", 3, "\"18,2\" is not a cell"},
      {"6,4 right 6,4\n", 1, "expected COL,ROW DIR"},
      {"6,4 2 15,4\n", 1, "leaves the board"},
  };
  for (const Case& c : cases) {
    Spit(dir / "bad.game", c.record);
    const Outcome r = Solve(dir, "--verify " + (dir / "bad.game").string());
    EXPECT_EQ(r.status, 65) << c.record;
    EXPECT_NE(r.err.find("bad.game:" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_EQ(Solve(dir, "--verify " + (dir / "none.game").string()).status, 66);
  // And a good one by hand, comments and all.
  Spit(dir / "good.game", "6,4 2 6,4  # the top of the cross\n\n3,7 2 3,7\n");
  const Outcome good = Solve(dir, "--verify " + (dir / "good.game").string());
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(ScoreOf(good.out), 2);
  // The record game the README shows.
  const Outcome record =
      Solve(dir, "--verify " + (fs::path(QUINTA_SOURCE_DIR) / "docs" / "record-256.game").string());
  EXPECT_EQ(record.status, 0) << record.err;
  EXPECT_EQ(ScoreOf(record.out), 256);
}

TEST_F(SolverTest, WrongOptionsEndWithStatus64) {
  for (const char* args : {"--level 0", "--threads x", "--bogus", "--name NOEL", "--time -1"}) {
    const Outcome r = Solve(dir, args);
    EXPECT_EQ(r.status, 64) << args;
    EXPECT_EQ(r.err.rfind("quinta-solve: ", 0), 0u) << r.err;
  }
}

TEST_F(SolverTest, CtrlCStopsTheSearchAndKeepsItsBestGame) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string out = (dir / "best").string();
    if (::freopen((dir / "out.txt").c_str(), "w", stdout) == nullptr ||
        ::freopen((dir / "err.txt").c_str(), "w", stderr) == nullptr) {
      ::_exit(126);
    }
    ::execl(SOLVE_EXE, SOLVE_EXE, "--level", "4", "--threads", "2", "--time", "120", "-o",
            out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(pid, SIGINT);
  int raw = 0;
  ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << Slurp(dir / "err.txt");
  const std::string out = Slurp(dir / "out.txt");
  EXPECT_NE(out.find("stopped"), std::string::npos) << out;
  const Outcome v = Solve(dir, "--verify " + (dir / "best.game").string());
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_EQ(ScoreOf(v.out), ScoreOf(out));
}

}  // namespace
