#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/position.h"
#include "solver/record.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::FreshTestFolder;
using quinta::testing::RunShell;
using quinta::testing::Slurp;
using quinta::testing::Spit;

// What one finished run left. The streams are held as copies, because the next run in the same
// folder writes over the files they came from.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The arguments go into the shell's command line unquoted: one string can carry several options,
// and '' in it becomes an empty argument, but a path with a space would fall apart. A run that
// hangs is ended by timeout after 60 s with status 124, which no test here expects.
Outcome Solve(const fs::path& dir, const std::string& args) {
  Outcome r;
  r.status = RunShell("timeout 60 " + std::string(SOLVE_EXE) + " " + args + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string());
  r.out = Slurp(dir / "out.txt");
  r.err = Slurp(dir / "err.txt");
  return r;
}

// The number after the first `word` in text, or -1.
long NumberAfter(const std::string& text, const std::string& word) {
  // stol skips leading blanks and stops at the first character that is no digit, so "searches 3 ("
  // gives 3 after "searches ". It throws when the word is there but no number follows it.
  const size_t at = text.find(word);
  return at == std::string::npos ? -1 : std::stol(text.substr(at + word.size()));
}

// Output without a score gives -1, so a failed run cannot pass for one that scored 0.
int ScoreOf(const std::string& out) {
  return static_cast<int>(NumberAfter(out, "score "));
}

const fs::path kRecord256 = fs::path(QUINTA_SOURCE_DIR) / "docs" / "record-256.game";

using Clock = std::chrono::steady_clock;

// Seconds on the steady clock, which a change of the system's time does not move, so the limits
// below hold.
double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Counts line ends, not lines: a message without its final newline counts 0, so a test that wants
// exactly 1 also wants the newline.
size_t Lines(const std::string& s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// A search in the background, its outputs in dir/out.txt and dir/err.txt.
pid_t StartSolve(const fs::path& dir, std::vector<std::string> args) {
  // The solver is started without a shell or timeout between, so the pid returned is its own and a
  // signal sent there reaches the search itself. A failed fork gives -1, which the caller has to
  // check.
  const pid_t pid = fork();
  if (pid == 0) {
    // Done before execv, since the redirected descriptors carry over into the new program.
    // Failures in the child leave through _exit, so that it never goes on to run the parent's
    // tests or flush its buffers.
    if (::freopen((dir / "out.txt").c_str(), "w", stdout) == nullptr ||
        ::freopen((dir / "err.txt").c_str(), "w", stderr) == nullptr) {
      ::_exit(126);
    }
    // execv takes pointers to non-const char but leaves the strings alone, so the cast is
    // harmless; args is a copy, which gives data() something mutable to point into.
    std::vector<char*> argv{const_cast<char*>(SOLVE_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(SOLVE_EXE, argv.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status, -2 when killed, -1 when it had not ended after `seconds`
// (it is killed then).
int AwaitExit(pid_t pid, double seconds) {
  const auto begin = Clock::now();
  int raw = 0;
  // With WNOHANG, waitpid gives 0 while the child still runs, so the loop can keep its own
  // deadline.
  while (::waitpid(pid, &raw, WNOHANG) == 0) {
    // Past the deadline the child is killed and then waited for, so that neither a running search
    // nor a zombie is left for the next test.
    if (Since(begin) > seconds) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal has no exit status; -2 keeps it apart from the -1 of a timeout.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
}

// Tells only that the name exists, not that the content is complete; the caller verifies that
// itself.
bool AwaitFile(const fs::path& p, double seconds) {
  const auto begin = Clock::now();
  while (!fs::exists(p)) {
    if (Since(begin) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = FreshTestFolder("solver-"); }
  // A small search; its outputs are dir/NAME.game, .script and .png.
  Outcome Small(const std::string& name, const std::string& more = "") {
    return Solve(dir, "--level 1 --iterations 30 --threads 2 --seed 5 -q -o " +
                          (dir / name).string() + " " + more);
  }
  // dir/NAME.script played by the game on a drive of its own: the high
  // scores it leaves (empty, and a failure, when the game did not end well).
  std::string PlayedTable(const std::string& name, const std::string& options = "") {
    const fs::path drive = dir / ("drive-" + name);
    fs::create_directories(drive);
    for (const char* f : {"QUINTA.PCZ", "QUINTAEN.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
    const int status = RunShell(std::string(QUINTA_EXE) + " --headless " + options + " --script " +
                                (dir / (name + ".script")).string() + " --drive " + drive.string() +
                                " > " + (dir / "game.txt").string() + " 2>&1");
    EXPECT_EQ(status, 0) << Slurp(dir / "game.txt");
    return status == 0 ? Slurp(drive / "QUINTA.HSC") : std::string();
  }
  fs::path dir;
};

TEST_F(SolverTest, SameSeedSameGameAndEveryOutputChecksOut) {
  // Two runs with the same seed on two threads: their files must match byte for byte, so the
  // timing of the threads must not show in the result.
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
  // A PNG starts with 8 bytes of signature, then the header chunk's length and type, 4 bytes each.
  // The width follows at bytes 16 to 19, high byte first, and the height up to byte 23. The two
  // low bytes of the width are enough here: 1 * 256 + 212 = 468.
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
  const std::string table = PlayedTable("a");
  ASSERT_EQ(table.size(), 360u);
  EXPECT_EQ(table.substr(0, 7), std::string("\x06ZEPHYR"));
  EXPECT_EQ(static_cast<uint8_t>(table[16]) + 256 * static_cast<uint8_t>(table[17]),
            ScoreOf(a.out));

  // In English its keys are the English ones, and O may be in the name.
  const Outcome e = Small("e", "--lang en --name OLGA");
  ASSERT_EQ(e.status, 0) << e.err;
  const std::string english = PlayedTable("e", "--lang en");
  ASSERT_EQ(english.size(), 360u);
  EXPECT_EQ(english.substr(0, 5), std::string("\x04OLGA"));
  EXPECT_EQ(english.substr(16, 2), table.substr(16, 2));
}

TEST_F(SolverTest, ABrokenRecordIsRefusedWithItsLineAndReason) {
  struct Case {
    const char* record;
    int line;
    const char* reason;
  };
  // Direction 2 runs to the right and a line has five points. So 6,4 2 6,4 covers columns 6 to 10,
  // and 11,4 2 7,4 covers 7 to 11, sharing the link from 7,4. A line from 15,4 would need column
  // 19, while 18 is already no cell. Comments and blank lines count toward the line number, hence
  // the 3 in the first case and in the one after two empty lines.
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
    // 65 is for a record that was read but is wrong; one that cannot be opened gives 66, as
    // checked after the loop.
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

TEST_F(SolverTest, WithoutATimeTheModesPlayTheirBudgetAndRepeat) {
  // One search of 12^2 games in all when the threads share it; one a thread
  // when they do not.
  struct Case {
    const char* mode;
    long playouts;
  };
  // 12 * 12 = 144 games for the one shared search, and 3 * 144 = 432 when each of the three
  // threads runs its own.
  for (const Case& c : {Case{"", 144}, Case{"--independent", 432}}) {
    std::string games[2];
    for (std::string& game : games) {
      // No seed is given, so the equal games at the end also show that the default seed does not
      // change from run to run.
      const Outcome r = Solve(dir, std::string("--level 2 --iterations 12 --threads 3 -q -o ") +
                                       (dir / "m").string() + " " + c.mode);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(NumberAfter(r.out, "s), "), c.playouts) << c.mode << r.out;
      EXPECT_EQ(NumberAfter(r.out, "searches "), c.mode[0] ? 3 : 1) << r.out;
      game = Slurp(dir / "m.game");
      // Removed because a game on disk gives way only to a better one: left there, the first run's
      // file could be compared with itself.
      fs::remove(dir / "m.game");
    }
    EXPECT_EQ(games[0], games[1]) << c.mode;
  }
}

TEST_F(SolverTest, ASharedSearchThatStopsImprovingGivesWayToAFreshOne) {
  const Outcome timed = Small("t", "--time 1.5 --threads 1");
  ASSERT_EQ(timed.status, 0) << timed.err;
  EXPECT_GT(NumberAfter(timed.out, "searches "), 1) << timed.out;
  // The count of searches given up is the number in the bracket after "searches "; cutting the
  // text there skips the brackets that come earlier.
  const long givenUp = NumberAfter(timed.out.substr(timed.out.find("searches ")), "(");
  EXPECT_GT(givenUp, 0) << timed.out;
  // Without a time there is a single search, played to the end of its budget, so none is given up.
  const Outcome once = Small("o");
  ASSERT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(NumberAfter(once.out.substr(once.out.find("searches ")), "("), 0) << once.out;
}

TEST_F(SolverTest, IntoAFileTheProgressIsALineEveryFiveSecondsWithNoRepeat) {
  // Six seconds hold exactly one report, at 5 s with 1 s left; the next would be due at 10 s.
  const Outcome r = Solve(dir, "--time 6 --level 2 --threads 1 -o " + (dir / "p").string());
  ASSERT_EQ(r.status, 0) << r.err;
  // One line at 5 s: the time, the budget, the best and when, the searches,
  // the rate and the time left; the run's end is said once, on stdout.
  ASSERT_EQ(Lines(r.err), 1u) << r.err;
  for (const char* part :
       {"0:05 of 0:06", "  best ", " at 0:0", "  searches ", " games/s", "0:01 left"})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << ": " << r.err;
  // A carriage return would be a line redrawn in place, which has no use in a file.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_NE(r.out.find(" after 6."), std::string::npos) << r.out;
}

// Every refusal of an option, word for word: the option as typed, what it
// takes and what it got, in the style quinta's own refusals have.
TEST_F(SolverTest, WrongOptionsAreRefusedInOneLineAndTouchNoGame) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--level 0", "--level wants a whole number from 1 to 6, not \"0\""},
      {"-l9", "-l wants a whole number from 1 to 6, not \"9\""},
      {"--threads x", "--threads wants a whole number from 1 to 1024, not \"x\""},
      {"--iterations 1e3", "--iterations wants a whole number from 1 to 100000, not \"1e3\""},
      {"--stabilize 0", "--stabilize wants a whole number from 1 to 1000, not \"0\""},
      {"--random 0", "--random wants a whole number from 1 to 1000000000, not \"0\""},
      {"--wide=yes", "--wide takes no value, not \"yes\""},
      {"--time 0", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"0\""},
      {"--time -1", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"-1\""},
      {"--time 1e10", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"1e10\""},
      {"--time nan", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"nan\""},
      {"--time inf", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"inf\""},
      {"--time 0x10", "--time wants seconds from 0.1 to 1000000 (90, 2.5), not \"0x10\""},
      {"--seed -1", "--seed wants a whole number from 0 to 18446744073709551615, not \"-1\""},
      {"--seed 18446744073709551616",
       "--seed wants a whole number from 0 to 18446744073709551615, not "
       "\"18446744073709551616\""},
      {"--seed ''", "--seed wants a whole number from 0 to 18446744073709551615, not \"\""},
      {"--name ''", "--name wants 1 to 15 printable ASCII characters, not \"\""},
      {"--name ABCDEFGHIJKLMPQR",
       "--name wants 1 to 15 printable ASCII characters, not \"ABCDEFGHIJKLMPQR\""},
      {"--name NOEL",
       "--name wants a name without O or N, the keys that answer the question for another "
       "game, not \"NOEL\""},
      {"--name YANN --lang en",
       "--name wants a name without Y or N, the keys that answer the question for another "
       "game in English, not \"YANN\""},
      {"--lang de", "--lang wants fr or en, not \"de\""},
      {"--output=", "--output wants a file name without its ending, not \"\""},
      {"--from=", "--from wants a game record, not \"\""},
      {"--random 10 --rules-random=1", "--rules-random takes no value, not \"1\""},
      {"--rules-random", "--rules-random wants --random COUNT beside it; none was given"},
      {"--bogus", "unknown option \"--bogus\" (did you mean --base? see --help)"},
      {"--helpp", "unknown option \"--helpp\" (did you mean --help? see --help)"},
      {"-v", "unknown option \"-v\" (did you mean --version? see --help)"},
      {"--tim 5", "unknown option \"--tim\" (did you mean --time? see --help)"},
      {"-qx", "unknown option \"-qx\" (did you mean --quiet? see --help)"},
      {"--level", "--level wants a whole number from 1 to 6; none was given"},
      {"-o", "-o wants a file name without its ending; none was given"},
      {"stray", "unexpected \"stray\": this program takes options only; see --help"},
  };
  const std::string before = Slurp(kRecord256);
  for (const Case& c : cases) {
    Spit(dir / "best.game", before);
    const Outcome r = Solve(dir, "-o " + (dir / "best").string() + " " + c.args);
    EXPECT_EQ(r.status, 64) << c.args;
    EXPECT_EQ(r.err, "quinta-solve: " + std::string(c.says) + "\n") << c.args;
    EXPECT_EQ(Slurp(dir / "best.game"), before) << c.args;
    EXPECT_FALSE(fs::exists(dir / "best.script")) << c.args;
  }
  // The help is the program's own: no parser's annotations, lines that fit.
  const Outcome help = Solve(dir, "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* clutter : {" INT", "TEXT", "{", "[1 - 6]", "REQUIRED", "Excludes"})
    EXPECT_EQ(help.out.find(clutter), std::string::npos) << clutter;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(SolverTest, ARecordThatIsNoFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  for (const char* name : {"fifo", "zero", "folder", "missing"}) {
    for (const char* how : {"--verify", "--from"}) {
      const auto begin = Clock::now();
      const Outcome r = Solve(dir, std::string("-q --level 1 -o ") + (dir / "o").string() + " " +
                                       how + " " + (dir / name).string());
      EXPECT_LT(Since(begin), 1.0) << name;
      EXPECT_EQ(r.status, 66) << how << " " << name;
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
      EXPECT_EQ(r.err.rfind(std::string("quinta-solve: ") + how + " " + (dir / name).string() +
                                ": cannot read it: ",
                            0),
                0u)
          << r.err;
      EXPECT_FALSE(fs::exists(dir / "o.game"));
    }
  }
  // A link to a record is read as the record.
  fs::create_symlink(kRecord256, dir / "link.game");
  EXPECT_EQ(ScoreOf(Solve(dir, "--verify " + (dir / "link.game").string()).out), 256);
  // A record's bytes reach the terminal only escaped.
  Spit(dir / "escape.game",
       "\x1b[2J\x9b"
       "1,1 spare\n");
  const Outcome r = Solve(dir, "--verify " + (dir / "escape.game").string());
  EXPECT_EQ(r.status, 65);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << r.err;
}

TEST_F(SolverTest, AnOutputThatCannotBeWrittenIsRefusedBeforeTheSearch) {
  const auto begin = Clock::now();
  const Outcome r = Solve(dir, "-q --time 30 -o " + (dir / "none" / "x").string());
  EXPECT_LT(Since(begin), 1.0);
  EXPECT_EQ(r.status, 73);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  const std::string x = (dir / "none" / "x").string();
  EXPECT_EQ(r.err, "quinta-solve: --output " + x + ": cannot create " + x +
                       ".game: No such file or directory\n");
  for (const char* ext : {".game", ".script", ".png"}) {
    fs::create_directory(dir / (std::string("f") + ext));
    const Outcome f = Solve(dir, "-q --time 30 -o " + (dir / "f").string());
    EXPECT_EQ(f.status, 73) << ext;
    EXPECT_NE(f.err.find(std::string("f") + ext), std::string::npos) << f.err;
    fs::remove(dir / (std::string("f") + ext));
  }
  // A file there that is no game record is not the solver's to replace.
  Spit(dir / "notes.game", "my notes\n");
  EXPECT_EQ(Solve(dir, "-q --time 30 -o " + (dir / "notes").string()).status, 73);
  EXPECT_EQ(Slurp(dir / "notes.game"), "my notes\n");
}

TEST_F(SolverTest, EntriesPlantedAtTheOutputsAreReplacedNeverFollowed) {
  const fs::path outside = dir / "outside";
  fs::create_directory(outside);
  for (const char* ext : {".game", ".script", ".png"}) {
    for (const char* kind : {"link", "dangling", "fifo"}) {
      const fs::path out = dir / (std::string(kind) + ext);
      // Emptied each time, so that only one output is planted and the other two are ordinary new
      // files.
      fs::remove_all(dir / "run");
      fs::create_directory(dir / "run");
      const fs::path at = dir / "run" / (std::string("best") + ext);
      Spit(outside / "target", "precious");
      if (std::string(kind) == "link") fs::create_symlink(outside / "target", at);
      if (std::string(kind) == "dangling") fs::create_symlink(outside / "made", at);
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      }
      const Outcome r = Small("run/best");
      EXPECT_EQ(r.status, 0) << kind << ext << r.err;
      EXPECT_EQ(Slurp(outside / "target"), "precious") << kind << ext;
      // Writing through the dangling link would have created this file.
      EXPECT_FALSE(fs::exists(outside / "made")) << kind << ext;
      // symlink_status looks at the entry itself; following it would let a link still in place
      // pass as the regular file it leads to.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << kind << ext;
    }
  }
}

TEST_F(SolverTest, ABestGameOnDiskIsOnlyReplacedByABetterOne) {
  const std::string best = Slurp(kRecord256);
  Spit(dir / "a.game", best);
  // A small search does not reach 256. That counts as success, with the reason on stdout, and no
  // script is written either, so none lies beside a game it does not belong to.
  const Outcome kept = Small("a");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.out.find("a.game holds a game of 256 already"), std::string::npos) << kept.out;
  EXPECT_EQ(Slurp(dir / "a.game"), best);
  EXPECT_FALSE(fs::exists(dir / "a.script"));
  // A worse game there gives way.
  Spit(dir / "b.game", "6,4 2 6,4\n3,7 2 3,7\n");
  const Outcome better = Small("b");
  EXPECT_EQ(better.status, 0) << better.err;
  const Outcome v = Solve(dir, "--verify " + (dir / "b.game").string());
  EXPECT_EQ(ScoreOf(v.out), ScoreOf(better.out));
  EXPECT_GT(ScoreOf(v.out), 2);
}

TEST_F(SolverTest, ABestGameThatCannotBeReadIsRefusedAndLeft) {
  // Over the size limit: a record too large to be read whole.
  const std::string large = Slurp(kRecord256) + std::string(1 << 20, '#');
  Spit(dir / "large.game", large);
  const Outcome r = Solve(dir, "-q --time 30 -o " + (dir / "large").string());
  EXPECT_EQ(r.status, 73);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("large.game"), std::string::npos) << r.err;
  EXPECT_TRUE(Slurp(dir / "large.game") == large) << "replaced";
  EXPECT_FALSE(fs::exists(dir / "large.script"));

  // Unreadable (mode 000): root reads it anyway, so under root the solver
  // runs as nobody, in a folder of the test's own that nobody may write.
  std::string as;
  fs::path where = dir;
  if (::geteuid() == 0) {
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
    if (RunShell(as + "test -x " SOLVE_EXE) != 0) GTEST_SKIP() << "nobody cannot run the solver";
    char made[] = "/tmp/quinta-solver-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    where = made;
    fs::permissions(where, fs::perms::all);
  }
  const std::string best = Slurp(kRecord256);
  Spit(where / "closed.game", best);
  fs::permissions(where / "closed.game", fs::perms::none);
  const int status = RunShell(as + "timeout 60 " SOLVE_EXE " -q --time 30 -o " +
                              (where / "closed").string() + " 2> " + (dir / "err.txt").string());
  const std::string err = Slurp(dir / "err.txt");
  EXPECT_EQ(status, 73) << err;
  EXPECT_EQ(Lines(err), 1u) << err;
  EXPECT_NE(err.find("closed.game"), std::string::npos) << err;
  fs::permissions(where / "closed.game", fs::perms::owner_read);
  EXPECT_EQ(Slurp(where / "closed.game"), best);
  EXPECT_FALSE(fs::exists(where / "closed.script"));
  if (where != dir) fs::remove_all(where);
}

// A better game put at the output while a search runs is never replaced
// by a worse one; two searches on one output end with the better game.
TEST_F(SolverTest, TheBetterGameOnDiskIsKeptWhateverAppearsDuringTheRun) {
  const std::string best = Slurp(kRecord256);
  const pid_t pid = StartSolve(
      dir, {"--level", "2", "--threads", "2", "--time", "3", "-q", "-o", (dir / "best").string()});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(AwaitFile(dir / "best.game", 10));
  Spit(dir / "copy.game", best);
  fs::rename(dir / "copy.game", dir / "best.game");
  EXPECT_EQ(AwaitExit(pid, 20), 0) << Slurp(dir / "err.txt");
  EXPECT_EQ(Slurp(dir / "best.game"), best);
  EXPECT_NE(Slurp(dir / "out.txt").find("holds a game of 256 already"), std::string::npos)
      << Slurp(dir / "out.txt");

  // Two searches on one output: the worse one, started first, ends last.
  const fs::path a = dir / "a", b = dir / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  const std::string shared = (dir / "shared").string();
  const pid_t worse =
      StartSolve(b, {"--random", "600000", "--rules-random", "--threads", "1", "-q", "-o", shared});
  ASSERT_GT(worse, 0);
  ASSERT_TRUE(AwaitFile(shared + ".game", 10));
  const pid_t better =
      StartSolve(a, {"--level", "2", "--threads", "2", "--time", "1", "-q", "-o", shared});
  ASSERT_GT(better, 0);
  EXPECT_EQ(AwaitExit(better, 20), 0) << Slurp(a / "err.txt");
  EXPECT_EQ(AwaitExit(worse, 20), 0) << Slurp(b / "err.txt");
  const int got = ScoreOf(Slurp(a / "out.txt")), other = ScoreOf(Slurp(b / "out.txt"));
  const Outcome v = Solve(dir, "--verify " + shared + ".game");
  EXPECT_EQ(ScoreOf(v.out), std::max(got, other)) << Slurp(a / "out.txt") << Slurp(b / "out.txt");
  // The script and the picture are those of the game kept.
  EXPECT_NE(Slurp(shared + ".script").find("score " + std::to_string(ScoreOf(v.out))),
            std::string::npos);
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_NE(e.path().filename().string().rfind(".quinta-", 0), 0u) << "left behind";
  }
}

TEST_F(SolverTest, AStoppedSearchKeepsItsBestGame) {
  // The best game is on disk while the search runs; a signal ends the run
  // with it, as a kill does with the last one written.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    // Otherwise the wait below would find the game of the signal before and not wait for this
    // search.
    fs::remove(dir / "best.game");
    // The time of 120 s is far beyond the waits here, so an end within them comes from the signal.
    const pid_t pid = StartSolve(
        dir, {"--level", "4", "--threads", "2", "--time", "120", "-o", (dir / "best").string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(AwaitFile(dir / "best.game", 10)) << signal;
    const Outcome during = Solve(dir, "--verify " + (dir / "best.game").string());
    EXPECT_EQ(during.status, 0) << during.err;
    EXPECT_GT(ScoreOf(during.out), 0);
    // Time to find something better: the game on disk may improve after the check above, but must
    // not get worse.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    const int status = AwaitExit(pid, 5);
    // Read before the next Solve, which writes its own output over the same out.txt.
    const std::string out = Slurp(dir / "out.txt");
    const Outcome v = Solve(dir, "--verify " + (dir / "best.game").string());
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_GE(ScoreOf(v.out), ScoreOf(during.out));
    if (signal == SIGKILL) {
      // SIGKILL cannot be caught, so there is no closing message to check; what counts is that the
      // file left is a whole, valid game.
      EXPECT_EQ(status, -2);
      continue;
    }
    EXPECT_EQ(status, 0) << signal << Slurp(dir / "err.txt");
    EXPECT_NE(out.find("stopped"), std::string::npos) << out;
    EXPECT_EQ(ScoreOf(v.out), ScoreOf(out));
  }
}

// No game scores more than 256, so a timed run that holds one ends there,
// in either mode; a run without a time makes its whole search, so that its
// seed still names one game.
TEST_F(SolverTest, ATimedRunEndsOnceItHoldsTheBestScoreThereIs) {
  const std::string from = " --from " + kRecord256.string();
  for (const char* mode : {"", "--independent"}) {
    const Outcome r = Solve(dir, std::string("-q --time 1000 --threads 2 ") + mode + from + " -o " +
                                     (dir / "top").string());
    EXPECT_EQ(r.status, 0) << mode << r.err;  // not the 60 s watchdog's 124
    EXPECT_EQ(ScoreOf(r.out), 256) << r.out;
    EXPECT_NE(r.out.find("no game scores more than 256: the search ended there"), std::string::npos)
        << r.out;
    const Outcome v = Solve(dir, "--verify " + (dir / "top.game").string());
    EXPECT_EQ(ScoreOf(v.out), 256) << v.out << v.err;
  }
  const Outcome whole = Small("whole", from);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(ScoreOf(whole.out), 256) << whole.out;
  EXPECT_EQ(whole.out.find("no game scores more"), std::string::npos) << whole.out;
}

TEST_F(SolverTest, TheScriptMakesTheChoiceClickAGameNeeds) {
  // In this game the new token of some moves ends both the line played and
  // a line the turn lists before it, as the played line's first point and as
  // its last: a click on the new token, or on the same end of every line,
  // would choose the other line.
  const fs::path game = fs::path(QUINTA_SOURCE_DIR) / "tests" / "solver" / "choice-255.game";
  const quinta::solver::ReadResult record = quinta::solver::ReadRecord(Slurp(game));
  ASSERT_FALSE(record.error);
  quinta::engine::Position p = quinta::engine::Position::Start();
  int atFirst = 0, atLast = 0;
  for (quinta::engine::Move m : record.game.moves) {
    if (!m.spare()) {
      const int cell = m.cell();
      const auto& played = quinta::engine::Geo().lines[m.line()];
      for (int line : p.Candidates(cell)) {
        const auto& l = quinta::engine::Geo().lines[line];
        if (l.cells[0] == cell || l.cells[4] == cell) {
          atFirst += line != m.line() && played.cells[0] == cell;
          atLast += line != m.line() && played.cells[4] == cell;
          break;
        }
      }
    }
    p.Play(m);
  }
  ASSERT_GT(atFirst, 0);
  ASSERT_GT(atLast, 0);

  // Its script, from a search that starts with it and cannot better it.
  const Outcome a = Solve(dir, "-q --level 1 --iterations 1 --threads 1 --name PICK --from " +
                                   game.string() + " -o " + (dir / "a").string());
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(quinta::solver::ReadRecord(Slurp(dir / "a.game")).game.moves, record.game.moves);
  const std::string table = PlayedTable("a");
  ASSERT_EQ(table.size(), 360u);
  EXPECT_EQ(table.substr(0, 5), std::string("\x04"
                                            "PICK"));
  EXPECT_EQ(static_cast<uint8_t>(table[16]) + 256 * static_cast<uint8_t>(table[17]), 255);
}

}  // namespace

namespace {

// The search's other modes write games of the rules too: each verifies to
// its end, and its script plays it to its score in the game. The wide one
// reaches games that hold a spare token back no longer than they must.
TEST_F(SolverTest, TheWideAndStabilizedModesWriteGamesTheGamePlays) {
  for (const std::string mode : {"--wide", "--stabilize 3", "--wide --stabilize 2"}) {
    const Outcome a = Small("a", mode + " --name WIDE");
    ASSERT_EQ(a.status, 0) << mode << a.err;
    const Outcome v = Solve(dir, "--verify " + (dir / "a.game").string());
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(ScoreOf(v.out), ScoreOf(a.out)) << mode;
    EXPECT_NE(v.out.find("to its end"), std::string::npos) << mode << v.out;
    if (mode.starts_with("--wide")) {
      const quinta::solver::ReadResult record = quinta::solver::ReadRecord(Slurp(dir / "a.game"));
      ASSERT_FALSE(record.error);
      quinta::engine::Position p = quinta::engine::Position::Start();
      int early = 0;
      for (quinta::engine::Move m : record.game.moves) {
        early += m.spare() && p.LineMoveCount() > 0;
        p.Play(m);
      }
      EXPECT_GT(early, 0) << mode;
    }
    const std::string table = PlayedTable("a");
    ASSERT_EQ(table.size(), 360u) << mode;
    EXPECT_EQ(static_cast<uint8_t>(table[16]) + 256 * static_cast<uint8_t>(table[17]),
              ScoreOf(a.out))
        << mode;
    std::filesystem::remove_all(dir);
    dir = FreshTestFolder("solver-");
  }
}

}  // namespace
