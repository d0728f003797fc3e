// Runs the quinta host with its test program, as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"
#include "util/png.h"

namespace fs = std::filesystem;

namespace {

using quinta::testing::RunShell;
using quinta::testing::Slurp;

// Quinta() fills all three fields; a status of -1 stands until a run has ended. The two streams
// are kept apart because many tests demand that one of them is empty.
struct RunResult {
  int status = -1;
  std::string out, err;
};

// Each test gets a folder of its own with an empty `drive` in it. Quinta() changes into that
// folder before it starts the program, so a relative path in a test's arguments and a `dir / ...`
// path in its checks name the same file.
class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = quinta::testing::FreshTestFolder("quinta_host_");
    fs::create_directories(dir / "drive");
  }
  void TearDown() override {
    // After a failure the folder stays, with the script, both captured streams and the dumps, so
    // that the failed run can be looked into.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs quinta in `dir` with the script (when not empty) and the arguments.
  RunResult Quinta(const std::string& args, const std::string& script = {}) {
    // The macro is a string literal pasted between single quotes, so the program's path may hold
    // spaces. The arguments go to the shell as they are and are split there, so a test quotes its
    // own backslashes, blanks and empty values, as in `--input-gap ''`.
    std::string cmd = "cd '" + dir.string() + "' && '" QUINTA_TESTPROG "' ";
    // Without a script the option is left out altogether, which lets a test pass its own --script
    // or try a run that has none.
    if (!script.empty()) {
      // The stream is a temporary that closes at the end of the statement, so the script is
      // written out in full before the shell starts the program.
      std::ofstream(dir / "script.txt") << script;
      cmd += "--script script.txt ";
    }
    // Each run truncates both files, so a second run in the same test never sees the first one's
    // output.
    cmd += args + " >out.txt 2>err.txt";
    RunResult r;
    r.status = RunShell(cmd);
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    return r;
  }

  fs::path dir;
};

using Rgb = std::array<uint8_t, 3>;
// Rows are stored one after another from the top, three bytes a pixel. In a picture 720 wide, x =
// 1 and y = 2 give (2 * 720 + 1) * 3 = 4323. Nothing checks the range, so x and y must lie inside
// the picture.
Rgb Pixel(const quinta::util::RgbPicture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Whether a cell of the text screen (9 x 16 pixels) shows something in `fg`
// on `bg` and nothing else.
bool CellShows(const quinta::util::RgbPicture& p, int col, int row, Rgb fg, Rgb bg) {
  // An all-background cell has no wrong colour either; this flag makes it fail, so a blank cell
  // does not pass for text. Column 0 of row 7, for instance, covers x 0 to 8 and y 112 to 127.
  bool sawFg = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const Rgb c = Pixel(p, col * 9 + x, row * 16 + y);
      if (c == fg)
        sawFg = true;
      else if (c != bg)
        return false;
    }
  }
  return sawFg;
}

// One long run that asks for nearly every output at once, then compares each of them with the same
// script. The keys b, f and c make the test program beep, write a file and change colour; the
// other keys are just reported.
TEST_F(Scenario, KeysClicksBeepFileShotsAndBreak) {
  const RunResult r = Quinta(
      "--headless --drive drive --shots shots --sound-log sound.txt "
      "--screen-dump dump.txt --final-shot final.png --record rec.txt",
      "# keys, a click, a beep, a file, then Ctrl-Break\n"
      "key x\n"
      "type A!\n"
      "key f1 alt+q\n"
      "click 100 50\n"
      "key b\n"
      "shot beeped\n"
      "key f\n"
      "wait 300\n"
      "key c\n"
      "text middle\n"
      "break\n");
  // Ctrl-Break ends the program with code 3, the same code that its exit handler prints in the
  // last row.
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, "");

  // The dump is the whole text screen, 25 rows of 80 columns, with blank rows and trailing spaces
  // kept.
  const std::string dump = Slurp(dir / "dump.txt");
  std::istringstream lines(dump);
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  ASSERT_EQ(rows.size(), 25u);
  // A key with a character shows as its code, so x is 120. One without shows as 0 and its scan
  // code: f1 is 0 59 and alt+q is 0 16. `type A!` gives two rows, one for each character.
  const char* expected[] = {
      "ready, mouse",   "key 120", "key 65",  "key 33", "key 0 59", "key 0 16",
      "click 100 50 1", "beep",    "file 24", "colour", "break",    "exit handler ran, code 3"};
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Rows are padded to the full width, so "beep" is followed by 76 spaces. Comparing the padding
    // too catches text left over to the right.
    EXPECT_EQ(rows[i], expected[i] + std::string(80 - std::strlen(expected[i]), ' ')) << i;
  }
  // Standard output has the rows up to the last one that is not blank.
  std::string shown;
  for (const char* e : expected) shown += std::string(e) + "\n";
  EXPECT_EQ(r.out, shown);

  // The text dump was taken where the program waited after the 'c'.
  const std::string middle = Slurp(dir / "shots" / "middle.txt");
  // "colour" is there and "break" is not, which places the dump between those two steps of the
  // script.
  EXPECT_NE(middle.find("colour"), std::string::npos);
  EXPECT_EQ(middle.find("break"), std::string::npos);

  // The beep: 200 ms of 440 Hz.
  std::istringstream sound(Slurp(dir / "sound.txt"));
  // The log starts with two entries, `<ms> on <hz>` and `<ms> off`, read here as five words. If
  // one is missing, the starting values stay and the checks below fail.
  long on = 0, off = 0;
  std::string w1, w2;
  int hz = 0;
  sound >> on >> w1 >> hz >> off >> w2;
  EXPECT_EQ(w1, "on");
  EXPECT_EQ(hz, 440);
  EXPECT_EQ(w2, "off");
  EXPECT_EQ(off - on, 200);
  EXPECT_GT(on, 600);  // after six paced keys and a click

  EXPECT_EQ(Slurp(dir / "drive" / "OUT.TXT"), "written by the program\r\n");
  // The record is the script in a plain form that can be played again: the comment is gone and
  // `key f1 alt+q` has become two lines, while `type A!` stays one line although it sends two
  // keys.
  EXPECT_EQ(Slurp(dir / "rec.txt"),
            "key x\ntype A!\nkey f1\nkey alt+q\nclick 100 50\nkey b\nshot beeped\nkey f\nwait 300\n"
            "key c\ntext middle\nbreak\n");

  // 80 columns of 9 pixels and 25 rows of 16 make 720 x 400.
  const auto shot = quinta::util::ReadPng(dir / "shots" / "beeped.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 720);
  EXPECT_EQ(shot->height, 400);
  const Rgb grey{0xAA, 0xAA, 0xAA}, black{0, 0, 0}, yellow{0xFF, 0xFF, 0x55}, blue{0, 0, 0xAA};
  EXPECT_TRUE(CellShows(*shot, 0, 0, grey, black));  // the 'r' of "ready"
  // Row 7 is the eighth expected row. Row 8, where "file 24" comes later, is still blank, so the
  // shot was taken after the beep and before the key f was handled.
  EXPECT_TRUE(CellShows(*shot, 0, 7, grey, black));  // "beep" is there
  EXPECT_FALSE(CellShows(*shot, 0, 8, grey, black));

  // After 'c' the program writes yellow on blue.
  const auto final = quinta::util::ReadPng(dir / "final.png");
  ASSERT_TRUE(final);
  // The final shot shows the screen as the program left it, so it has the row that Ctrl-Break
  // added after the last scripted picture.
  EXPECT_TRUE(CellShows(*final, 0, 10, yellow, blue));  // "break"
  EXPECT_TRUE(CellShows(*final, 0, 9, yellow, blue));   // "colour"
}

// Four ways for a run to end: the program's own exit with code 0 or another, the window closed by
// `quit`, and a run-time error. The last row on the screen tells whether the exit handler ran.
TEST_F(Scenario, ProgramEndsAndStatuses) {
  struct Case {
    const char* script;
    int status;
    const char* lastRow;
    const char* err;
  } cases[] = {
      {"key esc\n", 0, "exit handler ran, code 0", ""},
      {"key q\n", 7, "exit handler ran, code 7", ""},
      {"key a\nquit\n", 0, "key 97", ""},  // the window closed: no exit handler runs
      // A run-time stop that the exit handler leaves: the run time's line on
      // the text screen, and the host's on standard error.
      {"key e\n", 70, "Runtime error 3",
       "quinta: run-time error 3 (path not found) changing to the directory C:\\NOWHERE\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = Quinta("--headless", c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_EQ(r.err, c.err) << c.script;
    ASSERT_GE(r.out.size(), 1u) << c.script;
    // The search starts before the closing newline and so finds the one that ends the row above.
    // For "a\nb\n" it starts at index 2, finds index 1 and leaves "b\n". With a single row nothing
    // is found, and npos + 1 wraps to 0, the start of the text.
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(last, std::string(c.lastRow) + "\n") << c.script;
  }
}

// The program reads x and then waits for a key that never comes. Its screen and the sound log must
// still come out, although the host stops it.
TEST_F(Scenario, IdleLimitEndsAWaitingProgramWith124) {
  const RunResult r = Quinta("--headless --idle-limit 500 --sound-log s.txt", "key x\n");
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("500 ms"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "ready, mouse\nkey 120\n");
  EXPECT_TRUE(fs::exists(dir / "s.txt"));

  // A script with nothing but a comment is valid and holds no commands, so the shortest limit
  // allowed can run out at once.
  const RunResult none = Quinta("--headless --idle-limit 1", "# nothing\n");
  EXPECT_EQ(none.status, 124);
}

// A bound on machine time, whatever the script waits: an hour by default.
TEST_F(Scenario, TimeLimitEndsARunWith124WhateverTheScriptWaits) {
  // One `wait` may be at most 3600000 ms, so two of them are needed to outlast the default limit
  // of an hour. In the last case the idle limit is raised to its maximum so that the time limit is
  // reached first.
  struct Case {
    std::string args, script, says;
  } cases[] = {
      {"--time-limit 2000", "wait 3600000\nwait 3600000\n", "--time-limit of 2000 ms"},
      {"", "wait 3600000\nwait 3600000\n", "--time-limit of 3600000 ms"},
      {"--time-limit 2000 --idle-limit 3600000", "key x\n", "--time-limit of 2000 ms"},
  };
  for (const auto& c : cases) {
    const RunResult r = Quinta("--headless " + c.args, c.script);
    EXPECT_EQ(r.status, 124) << c.args << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    // Exactly one line: the host names the limit that ended the run and adds nothing else.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // A limit that is not reached changes nothing; the program ends by itself with its own status.
  const RunResult within = Quinta("--headless --time-limit 60000", "wait 5000\nkey esc\n");
  EXPECT_EQ(within.status, 0) << within.err;
}

// The host takes its own options and passes on the rest: `/VGA` and a lone `-` even before the
// `--`, and after it whatever follows, dashes or not. The `--` itself is not passed on, which
// leaves four arguments.
TEST_F(Scenario, MachineOptionsAndProgramArguments) {
  const RunResult r =
      Quinta("--headless --no-mouse --adapter=CGA /VGA - -- -x --not-an-option", "key esc\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("bye")),
            "ready, no mouse\nargs 4: /VGA|-|-x|--not-an-option\n");
}

// A headless run needs a script: one that does nothing where the case
// brings none of its own.
bool NeedsScript(const std::string& args, const std::string& says) {
  // Two kinds of case must not get a stand-by script: those that name --script themselves, and the
  // one that expects the complaint about its absence. Calling rfind with position 0 tests whether
  // the text starts with the word.
  return args.find("--script") == std::string::npos && says.rfind("--headless", 0) != 0;
}

TEST_F(Scenario, BadOptionsAndScriptLinesGive64AndWriteNothing) {
  struct Case {
    std::string args, script, says;
  } cases[] = {
      {"--adapter tandy", "", "--adapter"},
      {"--idle-limit -5", "", "--idle-limit"},
      {"--input-gap soon", "", "--input-gap"},
      {"--speed 0", "", "--speed"},
      {"--speed 1e-17", "", "from 1/16 to 64"},
      {"--speed 65", "", "from 1/16 to 64"},
      {"--speed 1/17", "", "from 1/16 to 64"},
      {"--speed 1/0", "", "--speed"},
      {"--speed .5", "", "--speed"},
      {"--idle-limit 0", "", "from 1 to 3600000"},
      {"--idle-limit 1e3", "", "from 1 to 3600000, not '1e3'"},
      {"--idle-limit 0x10", "", "from 1 to 3600000"},
      {"--input-gap +5", "", "from 0 to 60000"},
      {"--input-gap ''", "", "from 0 to 60000"},
      {"--time-limit 0", "", "from 1 to 86400000"},
      {"--scale 2.0", "", "from 0 to 16"},
      {"--lang de", "", "--lang"},
      {"", "", "--headless needs --script"},
      {"-v", "", "unknown option -v (did you mean --version? see --help)"},
      {"-V", "", "did you mean --version?"},
      {"-x", "", "unknown option -x (did you mean --"},
      {"--helpp", "", "unknown option --helpp (did you mean --help? see --help)"},
      {"--scalling=fit", "", "did you mean --scaling?"},
      {"--input-gap 60001", "", "from 0 to 60000"},
      {"--scale -1", "", "--scale"},
      {"--scale 17", "", "from 0 to 16"},
      {"--script /dev/zero", "", "not a regular file"},
      {"", "wait 3600001\n", "script.txt:1: wait"},
      {"--script missing.txt", "", "missing.txt"},
      {"--drive nowhere", "", "nowhere"},
      {"--drive drive --cwd 'C:\\NOPE'", "", "--cwd: no folder C:\\NOPE"},
      {"--drive drive --cwd '\\games\\nope'", "", "--cwd: no folder \\games\\nope"},
      {"--drive drive --cwd 'D:\\'", "", "--cwd"},
      {"--frobnicate", "", "frobnicate"},
      {"--script", "", "--script"},
      {"", "key a\nkey b\nfly away\n", "script.txt:3: unknown command"},
      {"", "key Return\n", "no such key: Return (keys: a character, or enter esc"},
  };
  for (const auto& c : cases) {
    // Both output files are asked for in every case, so that their absence below means something.
    // The comment-only script makes the run fail for the case's own reason and not for want of a
    // script.
    const RunResult r =
        Quinta("--headless --screen-dump dump.txt --sound-log s.txt " + c.args,
               c.script.empty() && NeedsScript(c.args, c.says) ? "# none\n" : c.script);
    EXPECT_EQ(r.status, 64) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    // The cases share one folder, so a file written by one of them would fail the later ones as
    // well.
    EXPECT_FALSE(fs::exists(dir / "dump.txt")) << c.args;
    EXPECT_FALSE(fs::exists(dir / "s.txt")) << c.args;
  }
}

// Whatever the input, a message quoting it is one short line with no
// control character in it.
TEST_F(Scenario, MessagesQuoteInputShortAndEscaped) {
  // A clear-screen sequence and a bell at the front, 100,000 letters, and a carriage return at the
  // end: printed raw, it would act on the terminal and flood it.
  const std::string junk = "\x1b[2J\x07" + std::string(100'000, 'k') + "\r";
  // The junk goes in at the four places where a message quotes input: a key's name, a command
  // word, an option's value and an option's name.
  for (const auto& [args, script] :
       std::vector<std::pair<std::string, std::string>>{{"", "key " + junk + "\n"},
                                                        {"", junk + "\n"},
                                                        {"'--speed=" + junk + "'", ""},
                                                        {"'--" + junk + "'", ""}}) {
    const RunResult r = Quinta("--headless " + args, script);
    EXPECT_EQ(r.status, 64);
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.err.find_first_of(std::string("\x1b\x07\r", 3)), std::string::npos);
    // The start of the junk must still be readable, with its escape character spelled out as the
    // four characters \x1b. A message that dropped the input would fail here.
    EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << r.err;
  }
}

// `/VGA -h` shows that an argument meant for the program does not end the host's own options; it
// takes a `--` to do that. None of these runs needs --headless or a script.
TEST_F(Scenario, HelpAndVersionEndWithZero) {
  for (const char* asked : {"--help", "-h", "/VGA -h"}) {
    const RunResult help = Quinta(asked);
    EXPECT_EQ(help.status, 0) << asked;
    EXPECT_EQ(help.err, "") << asked;
    for (const char* o : {"--headless", "--script", "--idle-limit", "--input-gap", "--adapter",
                          "--record", "--final-shot", "--scale N ", "640 x 480"}) {
      EXPECT_NE(help.out.find(o), std::string::npos) << asked << ": " << o;
    }
    // The project's own words: no parser's annotations, one line an
    // option, every line in 80 columns.
    for (const char* clutter :
         {"FILE:", "DIR:", "KIND:", "INT:", "TEXT:", "{", " in [", "REQUIRED"})
      EXPECT_EQ(help.out.find(clutter), std::string::npos) << clutter << " in\n" << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    // The leading newline ties a heading to the start of its line, and an option to an indent of
    // two spaces, so a mention inside a sentence does not count.
    for (const char* group : {"\nPlaying:\n", "\nThe window:\n", "\nRuns and scripts:\n",
                              "\nOutputs:\n", "\n  --speed FACTOR ", "\n  --time-limit MS ",
                              "\n  --scaling KIND ", "\n  --renderer KIND ", "\n  --pictures DIR "})
      EXPECT_NE(help.out.find(group), std::string::npos) << group;
    // The spaces on both sides keep a status from being found inside a longer number.
    for (const char* status : {" 64 ", " 69 ", " 70 ", " 73 ", " 124 "}) {
      EXPECT_NE(help.out.find(status), std::string::npos) << status;
    }
  }
  // After a lone -- it is the program's.
  const RunResult program = Quinta("--headless -- -h", "key esc\n");
  EXPECT_EQ(program.status, 0) << program.err;
  EXPECT_NE(program.out.find("args 1: -h"), std::string::npos) << program.out;
  // The language goes first, so that the program's own switches win.
  const RunResult language = Quinta("--headless --lang EN -- /FR", "key esc\n");
  EXPECT_EQ(language.status, 0) << language.err;
  EXPECT_NE(language.out.find("args 2: /EN|/FR"), std::string::npos) << language.out;

  // This program gives no version of its own; the game's is shown beside.
  const RunResult version = Quinta("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quinta " QUINTA_VERSION "\n");
}

// The folders on disk are in mixed case, while --cwd spells them in two other ways and goes
// through `..` as well. The key f writes OUT.TXT into the current folder, so the place where the
// file turns up shows where the program started.
TEST_F(Scenario, StartFolderInAnyCase) {
  fs::create_directories(dir / "drive" / "Games" / "Quinta");
  const RunResult r =
      Quinta("--headless --drive drive --cwd 'c:\\GAMES\\quinta\\..\\QUINTA'", "key f\nkey esc\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "drive" / "Games" / "Quinta" / "OUT.TXT"));
}

// Esc alone would end with 0, so 73 shows that a failed output overrides the program's own good
// status.
TEST_F(Scenario, OutputThatCannotBeWrittenGives73) {
  fs::create_directories(dir / "taken");
  // `taken` is a folder, so no file can be written under that name, and `taken/x` is a file, so no
  // folder can be made of it. The script's `shot one` is what puts --shots to use.
  for (const char* args : {"--final-shot taken", "--screen-dump taken", "--shots taken/x"}) {
    std::ofstream(dir / "taken" / "x") << "a file, not a folder";
    const RunResult r = Quinta(std::string("--headless ") + args, "shot one\nkey esc\n");
    EXPECT_EQ(r.status, 73) << args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

// Any drive shows the game's pictures: its own when it has them (even a
// damaged one), else the installed ones; a word only when there are none.
TEST_F(Scenario, ADriveWithoutPicturesShowsTheInstalledOnes) {
  fs::create_directories(dir / "own");
  // An empty file stands for damaged pictures. It still counts as the drive's own, so the
  // installed ones do not take its place and no message appears.
  std::ofstream(dir / "own" / "quinta.pcz") << "";
  struct Case {
    const char* args;
    int firstHeight;  // 200: the start picture; 480: straight to the title
    const char* err;
  } cases[] = {
      {"--drive drive", 200, ""},
      {"--drive own", 480, ""},
      {"--drive drive --pictures own", 480, ""},
      {"--drive drive --pictures drive", 480,
       "quinta: no pictures in drive nor installed: the game goes on without them\n"},
  };
  // The script is written by hand because Quinta() starts the test program, and these runs need
  // the game itself. No --shots is given, so the picture lands in the current folder as first.png.
  std::ofstream(dir / "script.txt") << "shot first\nquit\n";
  for (const auto& c : cases) {
    const int status =
        RunShell("cd '" + dir.string() + "' && '" QUINTA_GAME "' --headless --script script.txt " +
                 c.args + " >out.txt 2>err.txt");
    EXPECT_EQ(status, 0) << c.args;
    EXPECT_EQ(Slurp(dir / "err.txt"), c.err) << c.args;
    const auto first = quinta::util::ReadPng(dir / "first.png");
    ASSERT_TRUE(first) << c.args;
    // The height tells which screen came up first, and with it whether usable pictures were found.
    EXPECT_EQ(first->height, c.firstHeight) << c.args;
  }
}

}  // namespace
