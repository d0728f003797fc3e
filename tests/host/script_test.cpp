/*
 * Takes scripts from text to their effect on a simulated machine, without starting the host
 * program. ParseScript turns the text into a list of commands, or into an error with its line; a
 * ScriptEngine made from that list and a Pacing is attached to a Machine and feeds it keys and
 * clicks while the test advances the clock and looks at the keyboard or mouse. Machine time is in
 * microseconds and does not depend on real time, so the tests compare exact moments. The rest
 * covers what surrounds this: key names, command-line options and the machine they configure, and
 * the conversion of screen characters.
 */
#include "host/script/script.h"

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/cp437.h"
#include "host/options.h"
#include "host/script/engine.h"

namespace quinta::host::script {
namespace {

// The word has the layout of the BIOS keyboard service: a is scan code 0x1E and character 0x61, so
// 0x1E61. Ctrl with a letter keeps the low five bits, which makes x (0x78) into 0x18. Keys without
// a character, such as f1 or alt+q, have 0 in the low byte.
TEST(Keys, NamesAndPrefixesGiveTheBiosScanCodeAndCharacter) {
  struct Case {
    const char* name;
    uint16_t word;  // (scan << 8) | character
  } cases[] = {
      {"a", 0x1E61},          {"A", 0x1E41},         {"/", 0x352F},
      {"?", 0x353F},          {"+", 0x0D2B},         {"#", 0x0423},
      {"enter", 0x1C0D},      {"ENTER", 0x1C0D},     {"esc", 0x011B},
      {"space", 0x3920},      {"backspace", 0x0E08}, {"tab", 0x0F09},
      {"up", 0x4800},         {"pgdn", 0x5100},      {"del", 0x5300},
      {"f1", 0x3B00},         {"f10", 0x4400},       {"f11", 0x8500},
      {"f12", 0x8600},        {"shift+f1", 0x5400},  {"ctrl+f2", 0x5F00},
      {"alt+f10", 0x7100},    {"ctrl+x", 0x2D18},    {"ctrl+Q", 0x1011},
      {"alt+q", 0x1000},      {"alt+X", 0x2D00},     {"ctrl+end", 0x7500},
      {"ctrl+left", 0x7300},  {"alt+1", 0x7800},     {"alt+0", 0x8100},
      {"shift+a", 0x1E41},    {"shift+1", 0x0221},   {"shift+tab", 0x0F00},
      {"ctrl+enter", 0x1C0A}, {"ctrl+[", 0x1A1B},    {"Ctrl+Shift+c", 0x2E03},
  };
  for (const auto& c : cases) {
    const auto k = KeyFromName(c.name);
    ASSERT_TRUE(k) << c.name;
    EXPECT_EQ((k->scan << 8) | k->ch, c.word) << c.name;
  }
  // Refused are combinations without a code here, function keys outside f1 to f12, a prefix with
  // no key after it, and é, which can be typed as a character but is no key name.
  for (const char* bad : {"ctrl+1", "ctrl+alt+x", "f13", "f0", "foo", "ctrl+", "", "é"}) {
    EXPECT_FALSE(KeyFromName(bad)) << bad;
  }
}

// A character without a key of its own arrives as if entered with Alt and the numeric pad: scan
// code 0 and its code page 437 byte, 0x82 for é. The euro sign is not in that code page, so
// nothing can type it.
TEST(Keys, TypedCharactersBeyondAsciiComeFromTheNumericPad) {
  const auto e = KeyForCharacter(U'é');
  ASSERT_TRUE(e);
  EXPECT_EQ(e->scan, 0);
  EXPECT_EQ(e->ch, 0x82);
  EXPECT_EQ(KeyForCharacter(U' ')->scan, 0x39);
  EXPECT_FALSE(KeyForCharacter(U'€'));
}

TEST(Script, ParsesEveryCommand) {
  ScriptError error;
  const auto s = ParseScript(
      "# a comment\n"
      "key a esc # trailing comment\n"
      "  type a #b\r\n"
      "break\n"
      "move 10 20\n"
      "click 5 6 right\n"
      "press both\n"
      "release\n"
      "wait 250\n"
      "\n"
      "shot first\n"
      "text screen.txt\n"
      "key #\n"
      "quit\n",
      error);
  ASSERT_TRUE(s) << error.line << ": " << error.message;
  std::vector<Op> ops;
  for (const auto& c : *s) ops.push_back(c.op);
  // Sixteen commands from fewer lines: `key a esc` gives two and `type a #b` four, one for each
  // character. Comments and blank lines give none, and the carriage return in the `type` line is
  // not typed.
  EXPECT_EQ(ops, (std::vector<Op>{Op::Key, Op::Key, Op::Key, Op::Key, Op::Key, Op::Key, Op::Break,
                                  Op::Move, Op::Click, Op::Press, Op::Release, Op::Wait, Op::Shot,
                                  Op::Text, Op::Key, Op::Quit}));
  const auto& v = *s;
  EXPECT_EQ(v[1].ch, 27);
  // `type` takes the rest of the line, spaces and '#' included.
  EXPECT_EQ(v[2].ch, 'a');
  EXPECT_EQ(v[3].ch, ' ');
  EXPECT_EQ(v[4].ch, '#');
  EXPECT_EQ(v[5].ch, 'b');
  // The first command of a `type` line carries the text of the whole line and the others carry
  // none, so a recording gets the line once and not once for each character.
  EXPECT_EQ(v[2].record, "type a #b");
  EXPECT_EQ(v[3].record, "");
  EXPECT_EQ(v[2].line, 3);
  EXPECT_EQ(v[8].x, 5);
  EXPECT_EQ(v[8].buttons, kRightButton);
  EXPECT_EQ(v[9].buttons, kLeftButton | kRightButton);
  EXPECT_EQ(v[11].ms, 250);
  EXPECT_EQ(v[12].file, "first.png");
  EXPECT_EQ(v[13].file, "screen.txt");
  // Right after `key`, a # is the key to press. In `key a esc # trailing comment` it comes after
  // other keys and starts a comment.
  EXPECT_EQ(v[14].ch, '#');
}

TEST(Script, ABadLineIsReportedWithItsNumber) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  } cases[] = {
      {"key a\njump 3\n", 2, "unknown command"},
      {"key ctrl+1\n", 1, "no such key"},
      {"key\n", 1, "at least one key"},
      {"\n\nwait -5\n", 3, "whole number"},
      {"wait soon\n", 1, "whole number"},
      {"move 1\n", 1, "X Y"},
      {"move 1 2 3\n", 1, "X Y"},
      {"click 1 x\n", 1, "whole numbers"},
      {"click 1 2 middle\n", 1, "left, right or both"},
      {"press up\n", 1, "left, right or both"},
      {"release now\n", 1, "no arguments"},
      {"shot ../escape\n", 1, "a name is"},
      {"text\n", 1, "needs a name"},
      {"type\n", 1, "text to type"},
      {"type \xE2\x82\xAC\n", 1, "no key gives"},
  };
  for (const auto& c : cases) {
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.script, error)) << c.script;
    EXPECT_EQ(error.line, c.line) << c.script;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.script << " -> " << error.message;
  }
}

// Command words in any case, words apart by spaces or tabs; the numbers in
// their ranges.
TEST(Script, WordsAndNumbers) {
  // Coordinates run from 0 to 32767, so 32768 is the first one refused. The long `wait` would not
  // fit in 32 bits and must be refused, not wrapped. `keys a` shows that a command word has to
  // match in full.
  struct Case {
    const char* line;
    bool ok;
  } cases[] = {
      {"KEY a", true},          {"Key enter", true},
      {"\tkey\ta", true},       {"  click 1 2  ", true},
      {"CLICK 1 2 LEFT", true}, {"wait 0", true},
      {"move 32767 0", true},   {"move 32768 0", false},
      {"move -1 5", false},     {"wait 99999999999", false},
      {"wait 1 2", false},      {"wait", false},
      {"break now", false},     {"quit now", false},
      {"shot a b", false},      {"keys a", false},
      {"key a b c", true},      {"key shift+alt+x", true},
  };
  for (const Case& c : cases) {
    ScriptError error;
    EXPECT_EQ(ParseScript(std::string(c.line) + "\n", error).has_value(), c.ok)
        << c.line << " -> " << error.message;
  }
}

// The names of `shot` and `text`: their extension added unless given, in
// any case; nothing that could leave the shots folder or hide in it.
TEST(Script, FileNamesStayInTheShotsFolder) {
  // Each command knows just its own extension: `shot x.txt` becomes x.txt.png, while x.PNG is kept
  // as written. Slashes of both kinds, a leading dot and letters beyond ASCII are refused.
  struct Case {
    const char* line;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"shot first", "first.png"}, {"shot x.PNG", "x.PNG"},  {"shot x.txt", "x.txt.png"},
      {"text y", "y.txt"},         {"text y.TXT", "y.TXT"},  {"shot _x-1.a", "_x-1.a.png"},
      {"shot a/b", nullptr},       {"shot ../up", nullptr},  {"shot .hidden", nullptr},
      {"shot a\\b", nullptr},      {"text /etc/x", nullptr}, {"shot \xC3\xA9", nullptr},
      {"shot", nullptr},
  };
  for (const Case& c : cases) {
    ScriptError error;
    const auto s = ParseScript(std::string(c.line) + "\n", error);
    if (c.file == nullptr) {
      EXPECT_FALSE(s.has_value()) << c.line;
    } else {
      ASSERT_TRUE(s.has_value()) << c.line << " -> " << error.message;
      EXPECT_EQ((*s)[0].file, c.file) << c.line;
    }
  }
}

// A program that looks at the keyboard and the mouse every `step` us,
// reads one key when one waits and records when it saw it.
struct Looker {
  machine::Machine m;
  // The machine time in microseconds at which a key was read, and its word with the scan code in
  // the high byte.
  std::vector<std::pair<uint64_t, uint16_t>> keys;
  // Each round lets time pass, looks at the keyboard, which gives the host its chance to act, and
  // then takes one key at most. `until` is a moment on the machine's clock, not a duration. A
  // HostStop passes through to the test, which can still read `m` afterwards.
  void Run(ScriptEngine& host, uint64_t until, uint64_t step = 1000, bool readKeys = true) {
    m.SetHost(&host);
    while (m.Now() < until) {
      m.Advance(step);
      m.LookAt(machine::Look::Keyboard);
      if (readKeys && m.KeyWaiting()) keys.emplace_back(m.Now(), m.PopKey());
    }
  }
};

// ASSERT_TRUE cannot be used in a function that returns a value, so a bad script is noted as a
// failure and an empty list is returned in place of reading an empty optional.
std::vector<Command> Parse(const char* text) {
  ScriptError error;
  auto s = ParseScript(text, error);
  EXPECT_TRUE(s) << error.message;
  return s ? *s : std::vector<Command>{};
}

// With the default pacing the first key comes 100 ms after the start, and each next one 100 ms
// after the key before it was read.
TEST(Pacing, EachKeyWaitsForTheOneBeforeAndTheInputGap) {
  Looker p;
  ScriptEngine host(Parse("key a\ntype bc\nwait 500\nkey d\n"), {});
  p.Run(host, 2'000'000);
  ASSERT_EQ(p.keys.size(), 4u);
  EXPECT_EQ(p.keys[0], (std::pair<uint64_t, uint16_t>{100'000, 0x1E61}));
  EXPECT_EQ(p.keys[1].first, 200'000u);
  // 'c' came at 300,000, and the wait of 500 ms ends at 800,000. The input gap is not added on
  // top, or this would be 900,000.
  EXPECT_EQ(p.keys[2].first, 300'000u);
  // The wait starts when it is reached, right after 'c' went in.
  EXPECT_EQ(p.keys[3].first, 800'000u);
  EXPECT_TRUE(host.ScriptOver());
}

// The program never reads, so 'a' goes in at 100,000 and stays in the buffer. 'b' must not follow
// it, and the idle limit of 1,000,000 runs from the moment 'a' went in, which gives 1,100,000.
TEST(Pacing, AKeyNotTakenHoldsBackTheRestAndTheIdleLimitEndsTheRun) {
  Looker p;
  Pacing pacing;
  pacing.idleLimitUs = 1'000'000;
  ScriptEngine host(Parse("key a\nkey b\n"), pacing);
  try {
    p.Run(host, 5'000'000, 1000, /*readKeys=*/false);
    FAIL() << "no stop";
  } catch (const machine::HostStop& stop) {
    EXPECT_EQ(stop.status, 124);
  }
  // One key, not two: the stop came while 'b' was still held back.
  EXPECT_EQ(p.m.KeysWaiting(), 1);
  EXPECT_EQ(p.m.Now(), 1'100'000u);
}

TEST(Pacing, AClickKeepsTheButtonsDownUntilTheProgramReadsThem) {
  // These loops count their looks, as the program's polling never does: the
  // machine must not pass over any of them.
  machine::Config every;
  every.passQuietPolls = false;
  machine::Machine m(every);
  ScriptEngine host(Parse("click 30 40\nkey x\n"), {});
  m.SetHost(&host);
  // Buttons() shows the state without counting as a read by the program, so the test can watch it
  // here and below without letting the click go. ReadButtons() is the call that counts.
  while (m.Buttons() == 0) {
    m.Advance(1000);
    m.LookAt(machine::Look::Mouse);
  }
  EXPECT_EQ(m.Now(), 100'000u);
  EXPECT_EQ(m.MouseX(), 30);
  EXPECT_EQ(m.MouseY(), 40);
  // Keyboard looks alone do not release the buttons nor let the key in.
  for (int i = 0; i < 500; ++i) {
    m.Advance(1000);
    m.LookAt(machine::Look::Keyboard);
  }
  // Half a second of keyboard looks has gone by, well over the input gap, and still the click is
  // held and holds back the x.
  EXPECT_EQ(m.Buttons(), 1);
  EXPECT_FALSE(m.KeyWaiting());
  m.ReadButtons();  // the driver read them down
  const uint64_t readAt = m.Now();
  // The buttons go up at the next look at the mouse after the read, not in the read itself, so the
  // program has surely seen them down.
  m.LookAt(machine::Look::Mouse);
  EXPECT_EQ(m.Buttons(), 0);
  while (!m.KeyWaiting()) {
    m.Advance(1000);
    m.LookAt(machine::Look::Keyboard);
  }
  // The gap before the next key starts at the read, not when the click went in: a slow reader
  // still gets its full 100 ms.
  EXPECT_EQ(m.Now(), readAt + 100'000);
}

// A last click on a screen that never reads the mouse ends the run at the
// idle limit instead of holding the buttons down for ever.
TEST(Pacing, AClickNeverReadEndsAtTheIdleLimit) {
  Looker p;
  Pacing pacing;
  pacing.idleLimitUs = 1'000'000;
  ScriptEngine host(Parse("click 30 40\n"), pacing);
  try {
    p.Run(host, 5'000'000);
    FAIL() << "no stop";
  } catch (const machine::HostStop& stop) {
    EXPECT_EQ(stop.status, 124);
  }
  // The click goes in at 100,000 and the limit of 1,000,000 starts there. The keyboard looks that
  // go on all the while do not restart it.
  EXPECT_EQ(p.m.Now(), 1'100'000u);
}

// `quit` is paced like a key: 'a' comes at 100,000 and the stop one gap later, at 200,000. Without
// a `quit`, the end of the script does not end the run; the idle limit of two seconds does, at
// 2,100,000.
TEST(Pacing, QuitStopsWithStatusZeroAndTheIdleLimitCountsAfterTheScript) {
  {
    Looker p;
    ScriptEngine host(Parse("key a\nquit\n"), {});
    try {
      p.Run(host, 10'000'000);
      FAIL();
    } catch (const machine::HostStop& stop) {
      EXPECT_EQ(stop.status, 0);
      EXPECT_EQ(p.m.Now(), 200'000u);
    }
    // The stop itself is recorded too, so playing the record again ends the same way.
    EXPECT_EQ(host.Recorded(), (std::vector<std::string>{"key a", "quit"}));
  }
  {
    Looker p;
    Pacing pacing;
    pacing.idleLimitUs = 2'000'000;
    ScriptEngine host(Parse("key a\n"), pacing);
    try {
      p.Run(host, 10'000'000);
      FAIL();
    } catch (const machine::HostStop& stop) {
      EXPECT_EQ(stop.status, 124);
      EXPECT_EQ(p.m.Now(), 2'100'000u);  // from the key's reading
    }
  }
}

// A scripted or headless run must repeat exactly: no wall clock reaches it.
TEST(MachineConfig, OnlyALiveRunHasTheWallClock) {
  const host::Options o;
  EXPECT_FALSE(host::MachineConfig(o, false).wallClockUs);
  const machine::Config live = host::MachineConfig(o, true);
  ASSERT_TRUE(live.wallClockUs);
  // Taken before the machine's clock is read, so that clock can be equal or later but not earlier.
  // This also shows that both count from the same origin.
  const int64_t before = WallUs();
  EXPECT_GE(live.wallClockUs(), before);
}

// Numbers as people write them, a factor as a fraction too; the time
// limit's default depends on the host.
TEST(Options, NumbersFractionsAndTheTimeLimitsDefault) {
  // With no --time-limit the field stays empty in a windowed run and becomes an hour in a headless
  // one. "0250" is read as decimal 250, not as octal. The test program's path serves as --script
  // because it is sure to be an existing regular file.
  struct Case {
    std::vector<std::string> args;
    double speed;
    long idle;
    int scale;
    std::optional<long> limit;
  } cases[] = {
      {{"--speed", "1/16"}, 0.0625, 10000, 0, std::nullopt},
      {{"--speed=0.5", "--scale", "3"}, 0.5, 10000, 3, std::nullopt},
      {{"--scale", "0"}, 1, 10000, 0, std::nullopt},  // the default, said aloud
      {{"--speed", "3/2", "--idle-limit", "0250"}, 1.5, 250, 0, std::nullopt},
      {{"--speed", "64", "--time-limit", "5000"}, 64, 10000, 0, 5000},
      {{"--headless", "--script", QUINTA_TESTPROG}, 1, 10000, 0, 3'600'000},
      {{"--headless", "--script", QUINTA_TESTPROG, "--time-limit=9"}, 1, 10000, 0, 9},
  };
  for (const auto& c : cases) {
    // The strings own the characters that argv points to. All words must be in place before the
    // pointers are taken, since a growing vector moves its strings.
    std::vector<std::string> words{"quinta", "--drive", "."};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    host::Options o;
    // -1 is the answer for options that were accepted and let the run go on.
    ASSERT_EQ(host::ParseOptions(static_cast<int>(argv.size()), argv.data(), o), -1) << words[3];
    EXPECT_DOUBLE_EQ(o.speed, c.speed) << words[3];
    EXPECT_DOUBLE_EQ(host::MachineConfig(o, false).speed, c.speed) << words[3];
    EXPECT_EQ(o.idleLimitMs, c.idle) << words[3];
    EXPECT_EQ(o.scale, c.scale) << words[3];
    EXPECT_EQ(o.timeLimitMs, c.limit) << words[3];
    // The machine the options make runs at that speed: a call costs 1/speed
    // times what it costs the reference machine.
    machine::Machine scaled(host::MachineConfig(o, false)), reference;
    scaled.Charge(machine::Cost::DosCall, 1000);
    reference.Charge(machine::Cost::DosCall, 1000);
    // Times are whole microseconds. An error of up to one in the scaled time grows by the speed
    // when multiplied back, and the reference may be off by one as well, hence speed + 1: a
    // tolerance of 65 at speed 64.
    EXPECT_NEAR(double(scaled.Now()) * c.speed, double(reference.Now()), c.speed + 1) << words[3];
  }
}

// Byte 1 is a picture on the PC's screen, not a control character, and byte 0 looks like a blank.
// In the last check the text ends in the middle of a two-byte character, which decodes to the
// replacement character U+FFFD.
TEST(Cp437, ScreenBytesShowAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8("A\xC9\xCD\xBB\x01\x82"), "A╔═╗☺é");
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
  EXPECT_EQ(UnicodeToCp437(U'═'), 0xCD);
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x95\x94\xC3"),
            (std::vector<char32_t>{U'a', U'é', U'╔', 0xFFFD}));
}

}  // namespace
}  // namespace quinta::host::script
