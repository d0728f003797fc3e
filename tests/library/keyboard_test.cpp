#include "library/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "library/window.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"

namespace quinta::library {
namespace {

using testing::LibraryTest;

class Keyboard : public LibraryTest {};

struct KeyRow {
  const char* name;
  uint8_t scan, ch;
  KeyCode code;
};

// Every row of the key table, the duplicates included, as the BIOS stores them.
const KeyRow kKeyTable[] = {
    {"a", 0x1E, 'a', 'a'},       {"A", 0x1E, 'A', 'A'},
    {"7", 0x08, '7', '7'},       {",", 0x33, ',', ','},
    {"e acute", 0x12, 130, 130}, {"Enter", 0x1C, 13, 13},
    {"Esc", 0x01, 27, 27},       {"Backspace", 0x0E, 8, 8},
    {"Tab", 0x0F, 9, 9},         {"Ctrl+A", 0x1E, 1, 1},
    {"Ctrl+Q", 0x10, 17, 17},    {"Ctrl+X", 0x2D, 24, 24},
    {"Ctrl+Z", 0x2C, 26, 26},    {"Ctrl+Backspace", 0x0E, 127, 127},
    {"Up", 72, 0, 11},           {"Ctrl+K", 0x25, 11, 11},
    {"Down", 80, 0, 10},         {"Ctrl+J", 0x24, 10, 10},
    {"Left", 75, 0, 0},          {"Right", 77, 0, 21},
    {"Ctrl+U", 0x16, 21, 21},    {"Ctrl+End", 117, 0, 254},
    {"Alt+7", 126, 0, 254},      {"Ctrl+Home", 119, 0, 255},
    {"Alt+8", 127, 0, 255},      {"F1", 59, 0, 187},
    {"F10", 68, 0, 196},         {"F11", 133, 0, 133},  // scan codes above 127 wrap
    {"Home", 71, 0, 199},        {"PgUp", 73, 0, 201},
    {"End", 79, 0, 207},         {"PgDn", 81, 0, 209},
    {"Insert", 82, 0, 210},      {"Delete", 83, 0, 211},
    {"Ctrl+Left", 115, 0, 243},  {"Ctrl+Right", 116, 0, 244},
    {"Alt+Q", 16, 0, 144},       {"Alt+X", 45, 0, 173},
    {"Shift+Tab", 15, 0, 143},
};

TEST_F(Keyboard, GetKeyMapsTheWholeTable) {
  for (const auto& row : kKeyTable) {
    ASSERT_TRUE(M().PushKey(row.scan, row.ch));
    EXPECT_EQ(GetKey(), row.code) << row.name;
    EXPECT_EQ(M().KeysWaiting(), 0) << row.name;
  }
}

TEST_F(Keyboard, QuitKeysAndCtrlCodes) {
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(IsQuitKey(static_cast<KeyCode>(k)), k == 144 || k == 17 || k == 24) << k;
  }
  struct {
    KeyCode key, ctrl;
  } cases[] = {{'b', 2},   {'B', 2},   {'q', 17}, {'x', 24},  {'z', 26},  {0, 243},  {21, 244},
               {207, 254}, {199, 255}, {13, 141}, {'1', 177}, {130, 130}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(CtrlKeyCode(c.key), c.ctrl) << int{c.key};
}

TEST_F(Keyboard, GetKeyReadsOnTheWholeScreenAndPutsTheWindowBack) {
  SetWindow(11, 6, 50, 20);
  crt::GotoXY(3, 4);
  int seenCol = -1, seenRow = -1;
  uint16_t seenMin = 0xFFFF;
  host.onLook = [&](machine::Machine& m, machine::Look look) {
    if (look != machine::Look::Keyboard || seenMin != 0xFFFF) return;
    seenMin = crt::WindMin;
    seenCol = m.CursorCol();
    seenRow = m.CursorRow();
    m.PushKey(0x1E, 'a');
  };
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(seenMin, 0x0000);
  EXPECT_EQ(seenCol, 12);  // screen column 13, 0-based
  EXPECT_EQ(seenRow, 8);
  EXPECT_EQ(crt::WindMin, 0x050A);
  EXPECT_EQ(crt::WindMax, 0x1331);
  EXPECT_EQ(crt::WhereX(), 3);
  EXPECT_EQ(crt::WhereY(), 4);
}

TEST_F(Keyboard, GetKeyWithNobodyToTypeEndsTheRun) {
  M().SetHost(nullptr);
  EXPECT_THROW(GetKey(), machine::HostStop);
}

TEST_F(Keyboard, CtrlBreakMarkerIsNoKey) {
  M().PushKey(0, 0);
  M().PushKey(0x1E, 'a');
  EXPECT_EQ(GetKey(), 'a');
}

TEST_F(Keyboard, InsertTurnsTheCursorShape) {
  const int h = M().CharHeight();
  ASSERT_GE(h, 8);
  SetCursorVisible(true);
  EXPECT_EQ(M().CursorStart(), 0);
  EXPECT_EQ(M().CursorEnd(), h - 2);

  M().SetShiftState(0x80);
  M().PushKey(82, 0);
  EXPECT_EQ(GetKey(), 210);
  EXPECT_TRUE(InsertMode);
  EXPECT_EQ(M().CursorStart(), h - 3);
  EXPECT_EQ(M().CursorEnd(), h - 2);

  M().SetShiftState(0);
  M().PushKey(82, 0);
  EXPECT_EQ(GetKey(), 210);
  EXPECT_FALSE(InsertMode);
  EXPECT_EQ(M().CursorStart(), 0);

  // A hidden cursor stays hidden, though the mode is followed.
  SetCursorVisible(false);
  EXPECT_EQ(M().CursorStart(), 0x20);
  M().SetShiftState(0x80);
  M().PushKey(82, 0);
  GetKey();
  EXPECT_TRUE(InsertMode);
  EXPECT_EQ(M().CursorStart(), 0x20);
  EXPECT_FALSE(CursorVisible);
}

TEST_F(Keyboard, GetKeyOrMouseWithoutMouseUpperCasesLatinOnly) {
  Boot("\\", false);
  struct {
    uint8_t scan, ch;
    KeyCode code;
  } cases[] = {{0x1E, 'a', 'A'}, {0x12, 130, 130}, {0x2C, 'z', 'Z'}, {72, 0, 11}, {0x1C, 13, 13}};
  for (const auto& c : cases) {
    M().PushKey(c.scan, c.ch);
    EXPECT_EQ(GetKeyOrMouse(), c.code);
  }
  // Ctrl+Backspace (127) is no answer: the wait goes on to the next key.
  M().PushKey(0x0E, 127);
  M().PushKey(0x30, 'b');
  EXPECT_EQ(GetKeyOrMouse(), 'B');
  EXPECT_TRUE(CursorVisible);
}

// The host moves the mouse or presses buttons once the reader has put the
// mouse back at (99, 99); the machine's driver position follows SetMousePosition.
struct MouseCase {
  const char* name;
  int x, y;
  uint8_t buttons;
  KeyCode code;
  int pauseHundredths;
};

TEST_F(Keyboard, GetKeyOrMouseTurnsTheMouseIntoKeys) {
  const MouseCase cases[] = {
      {"left button", 99, 99, 1, 13, 10},
      {"right button", 99, 99, 2, 27, 10},
      {"left", 50, 99, 0, 0, 10},
      {"right", 150, 99, 0, 21, 10},
      {"up", 99, 40, 0, 11, 4},
      {"down", 99, 150, 0, 10, 4},
      {"left and up", 50, 40, 0, 0, 10},
      {"right and down", 150, 150, 0, 21, 10},
      {"edge of the box", 79, 109, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Boot();
    bool moved = false;
    host.onLook = [&](machine::Machine& m, machine::Look look) {
      if (look == machine::Look::Mouse && !moved && m.MouseX() == 99 && m.MouseY() == 99) {
        moved = true;
        m.MoveMouse(c.x, c.y);
        m.PressButtons(c.buttons);
        if (c.pauseHundredths == 0) m.PushKey(0x1E, 'q');  // inside the box: the key answers
      }
    };
    if (c.pauseHundredths == 0) {
      EXPECT_EQ(GetKeyOrMouse(), 'Q') << c.name;
      continue;
    }
    EXPECT_EQ(GetKeyOrMouse(), c.code) << c.name;
    EXPECT_EQ(PauseDuration, c.pauseHundredths) << c.name;
    EXPECT_TRUE(CursorVisible);
  }
}

TEST_F(Keyboard, HeldLeftButtonRepeatsAndBothButtonsWait) {
  M().PressButtons(1);
  for (int i = 0; i < 3; ++i) {
    uint64_t before = M().Now();
    EXPECT_EQ(GetKeyOrMouse(), 13);
    EXPECT_GE(M().Now() - before, 100000u);  // each after its Pause(10)
  }
  // Both held: nothing until the right one is let go.
  M().PressButtons(3);
  int reads = 0;
  host.onLook = [&](machine::Machine& m, machine::Look look) {
    if (look == machine::Look::Mouse && ++reads == 50) m.ReleaseButtons(2, 0);
  };
  EXPECT_EQ(GetKeyOrMouse(), 13);
  EXPECT_GE(reads, 50);
}

// --- time ---------------------------------------------------------------------

uint32_t Reading() {
  uint8_t h, m, s, c;
  dos::GetTime(h, m, s, c);
  return m * 6000u + s * 100u + c;
}

TEST_F(Keyboard, PauseZeroEndsAtTheNextClockChange) {
  const uint32_t start = Reading();
  const uint64_t t0 = M().Now();
  Pause(0);
  EXPECT_GT(Reading(), start);
  EXPECT_GE(M().Now() - t0, 54000u);   // one tick
  EXPECT_LT(M().Now() - t0, 110000u);  // not two
}

TEST_F(Keyboard, PauseWithAKeyWaitingTakesOneStepAndLeavesTheKey) {
  M().PushKey(0x1E, 'a');
  const uint64_t t0 = M().Now();
  Pause(500);
  EXPECT_GE(M().Now() - t0, 10000u);
  EXPECT_LT(M().Now() - t0, 11000u);
  EXPECT_EQ(M().KeysWaiting(), 1);
}

TEST_F(Keyboard, PauseLastsLongerThanAskedAndStopsAtAKey) {
  uint64_t t0 = M().Now();
  Pause(100);
  // Steps 10, 10, 10, 40, 40, 40, 160, 160, 160, 640: the last one overshoots.
  uint64_t took = M().Now() - t0;
  EXPECT_GE(took, 1270000u);
  EXPECT_LT(took, 1280000u);

  t0 = M().Now();
  host.onLook = [&](machine::Machine& m, machine::Look) {
    if (m.Now() - t0 >= 300000 && m.KeysWaiting() == 0 && m.LastKeyTaken() == 0)
      m.PushKey(0x1C, 13);
  };
  Pause(1000);
  EXPECT_LT(M().Now() - t0, 1000000u);
  EXPECT_EQ(M().KeysWaiting(), 1);
}

TEST_F(Keyboard, PauseStepGrowsEveryThirdPassAndIsRemembered) {
  Pause(3000);  // ends on the 17th pass, before the step reaches its top
  EXPECT_EQ(PauseStep, 10240);
  Pause(4000);
  EXPECT_EQ(PauseStep, 16384);
  EXPECT_EQ(PauseDuration, 4000);
  // The same length again sleeps in the learned step from its first pass.
  M().PushKey(0x1E, 'a');
  uint64_t t0 = M().Now();
  Pause(4000);
  EXPECT_GE(M().Now() - t0, 16384000u);
  EXPECT_LT(M().Now() - t0, 16500000u);
  // Another length starts again from 10 ms.
  t0 = M().Now();
  Pause(3999);
  EXPECT_LT(M().Now() - t0, 11000u);
  EXPECT_EQ(PauseStep, 16384);  // only grows on a third pass
  // A negative length is never the remembered one and ends after one step.
  Pause(-5);
  t0 = M().Now();
  Pause(-5);
  EXPECT_LT(M().Now() - t0, 11000u);
  M().FlushKeys();
}

TEST_F(Keyboard, PauseStepSequence) {
  // Steps are the delays between the ends of two passes; the key check and
  // the clock reading cost microseconds only.
  std::vector<uint64_t> ends;
  host.onLook = [&](machine::Machine& m, machine::Look look) {
    if (look == machine::Look::Keyboard) ends.push_back(m.Now());
  };
  Pause(4000);
  ends.push_back(M().Now());  // the last pass ends the pause before any key test
  std::vector<uint64_t> steps;
  for (size_t i = 1; i < ends.size(); ++i) steps.push_back((ends[i] - ends[i - 1] + 500) / 1000);
  const std::vector<uint64_t> expected = {10,  10,  40,   40,   40,   160,   160,   160,  640,
                                          640, 640, 2560, 2560, 2560, 10240, 10240, 10240};
  EXPECT_EQ(steps, expected);
}

TEST_F(Keyboard, PauseAcrossTheHour) {
  M().Advance(3599ull * 1000000 + 500000);  // 12:59:59.50
  const uint64_t t0 = M().Now();
  Pause(100);
  EXPECT_GE(M().Now() - t0, 1270000u);
  EXPECT_LT(M().Now() - t0, 1280000u);
}

// --- sound --------------------------------------------------------------------

// (machine ms after t0, on, hz) for each change of the speaker since entry
// `from` of the log; hz only counts while on.
using Event = std::tuple<uint64_t, bool, uint32_t>;
std::vector<Event> Log(const machine::Machine& m, uint64_t t0, size_t from) {
  std::vector<Event> out;
  const auto& log = m.SpeakerLog();
  for (size_t i = from; i < log.size(); ++i) {
    out.emplace_back((log[i].us - t0 + 500) / 1000, log[i].on, log[i].on ? log[i].hz : 0);
  }
  return out;
}

TEST_F(Keyboard, BuzzSoundsCountBeepsEachFollowedBySilence) {
  using E = Event;
  uint64_t t0 = M().Now();
  size_t from = M().SpeakerLog().size();
  Buzz(100, 100, 100, 3);
  EXPECT_EQ(Log(M(), t0, from), (std::vector<E>{{0, true, 100},
                                                {100, false, 0},
                                                {200, true, 100},
                                                {300, false, 0},
                                                {400, true, 100},
                                                {500, false, 0}}));
  EXPECT_EQ((M().Now() - t0 + 500) / 1000, 600u);

  t0 = M().Now();
  from = M().SpeakerLog().size();
  Buzz(500, 250, 500, 1);  // the on-time in slices of 100, 100, 50
  EXPECT_EQ(Log(M(), t0, from), (std::vector<E>{{0, true, 500}, {250, false, 0}}));
  EXPECT_EQ((M().Now() - t0 + 500) / 1000, 750u);

  for (int16_t count : {0, -1, -32768}) {
    t0 = M().Now();
    from = M().SpeakerLog().size();
    Buzz(500, 500, 500, count);
    EXPECT_TRUE(Log(M(), t0, from).empty());
    EXPECT_LT(M().Now() - t0, 1000u);
  }
}

TEST_F(Keyboard, BuzzKeys) {
  using E = Event;
  // Esc in the first on-time ends the whole buzz within 100 ms.
  uint64_t t0 = M().Now();
  size_t from = M().SpeakerLog().size();
  bool pushed = false;
  host.onLook = [&](machine::Machine& m, machine::Look) {
    if (!pushed && m.Now() - t0 >= 30000) pushed = m.PushKey(0x01, 27);
  };
  Buzz(100, 500, 100, 3);
  EXPECT_EQ(Log(M(), t0, from), (std::vector<E>{{0, true, 100}, {100, false, 0}}));
  EXPECT_LE(M().Now() - t0, 131000u);
  EXPECT_EQ(M().KeysWaiting(), 0);

  // Any other key is used up and the buzz goes on.
  t0 = M().Now();
  from = M().SpeakerLog().size();
  pushed = false;
  host.onLook = [&](machine::Machine& m, machine::Look) {
    if (!pushed && m.Now() - t0 >= 30000) pushed = m.PushKey(0x1E, 'a');
  };
  Buzz(100, 100, 100, 2);
  EXPECT_TRUE(pushed);
  EXPECT_EQ(Log(M(), t0, from).size(), 4u);
  EXPECT_EQ(M().KeysWaiting(), 0);

  // Enter during the silence ends it too.
  t0 = M().Now();
  from = M().SpeakerLog().size();
  pushed = false;
  host.onLook = [&](machine::Machine& m, machine::Look) {
    if (!pushed && m.Now() - t0 >= 150000) pushed = m.PushKey(0x1C, 13);
  };
  Buzz(100, 100, 100, 3);
  EXPECT_EQ(Log(M(), t0, from), (std::vector<E>{{0, true, 100}, {100, false, 0}}));
  EXPECT_FALSE(M().speakerOn());
}

bool buzzReturned = false;

TEST_F(Keyboard, QuitKeyDuringBuzzEndsWithStatusZero) {
  M().PushKey(16, 0);  // Alt+Q
  buzzReturned = false;
  int status = rt::RunProgram([] {
    LibraryExitCode = 7;
    Buzz(500, 500, 500, 1);
    buzzReturned = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(buzzReturned);
  EXPECT_FALSE(M().speakerOn());
  EXPECT_EQ(LibraryExitCode, 0);
}

TEST_F(Keyboard, FlushKeyboardEmptiesTheBuffer) {
  M().PushKey(0x1E, 'a');
  M().PushKey(59, 0);
  FlushKeyboard();
  EXPECT_EQ(M().KeysWaiting(), 0);
}

}  // namespace
}  // namespace quinta::library
