/*
 * Exercises the simulated PC directly, without the BIOS or DOS calls above it: key buffer, shift
 * and mouse state, time, Ctrl+Break, speaker, video modes and reset. Time moves when a test calls
 * Advance or Charge, which makes exact microsecond checks possible. LookAt is the point where
 * waiting events take effect: the host runs, due button releases are applied and a pending break
 * is delivered. Tests therefore set up an event, look, and then check the state.
 */
#include "machine/machine.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace quinta::machine {
namespace {

// A key is one word, scan code high and character low: 0x10 with 'a' is 0x1061. The sixteenth push
// is refused and leaves the fifteen earlier keys intact, and popping an empty buffer returns 0
// instead of waiting.
TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheSixteenth) {
  Machine m;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.PushKey(0x10, static_cast<uint8_t>('a' + i))) << i;
  EXPECT_FALSE(m.PushKey(0x11, 'z'));
  EXPECT_EQ(m.KeysWaiting(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.PopKey(), 0x1000 | ('a' + i)) << i;
  EXPECT_FALSE(m.KeyWaiting());
  EXPECT_EQ(m.PopKey(), 0);
}

// Eighty keys pass through while two at most are waiting, so the order must survive the wrap. The
// largest character is 39 + 100 = 139, which still fits a byte.
TEST(KeyBuffer, WrapsAroundItsSlotsInOrder) {
  Machine m;
  // Walk head and tail around the ring several times.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(m.PushKey(1, static_cast<uint8_t>(i)));
    ASSERT_TRUE(m.PushKey(2, static_cast<uint8_t>(i + 100)));
    EXPECT_EQ(m.KeysWaiting(), 2);
    EXPECT_EQ(m.PeekKey(), 0x0100 | i);
    EXPECT_EQ(m.PopKey(), 0x0100 | i);
    EXPECT_EQ(m.PopKey(), 0x0200 | (i + 100));
  }
  EXPECT_EQ(m.KeysWaiting(), 0);
}

// Head is at offset 0x1A, tail at 0x1C, and both hold offsets within segment 0x40. The first key
// goes to 0x1E, character before scan code, and moves the tail two bytes on to 0x20.
TEST(KeyBuffer, KeptInTheBiosDataArea) {
  Machine m;
  m.PushKey(0x1C, 0x0D);
  const uint16_t head = m.Peek(0x40, 0x1A);
  EXPECT_EQ(head, 0x1E);
  EXPECT_EQ(m.Peek(0x40, 0x1C), 0x20);
  EXPECT_EQ(m.Peek(0x40, head), 0x0D);
  EXPECT_EQ(m.Peek(0x40, head + 1), 0x1C);
  m.FlushKeys();
  EXPECT_FALSE(m.KeyWaiting());
}

// The time is recorded when a key really leaves the buffer: the flush at 1334 finds nothing and
// keeps 1234, the next one discards a key and records 1334.
TEST(KeyBuffer, PopAndFlushRecordWhenKeysWereTaken) {
  Machine m;
  m.PushKey(0x1E, 'a');
  m.Advance(1234);
  m.PopKey();
  EXPECT_EQ(m.LastKeyTaken(), 1234u);
  m.Advance(100);
  m.FlushKeys();  // nothing to throw away
  EXPECT_EQ(m.LastKeyTaken(), 1234u);
  m.PushKey(0x1E, 'a');
  m.FlushKeys();
  EXPECT_EQ(m.LastKeyTaken(), 1334u);
}

// The poke goes behind SetShiftState's back, so ShiftState has to read the memory byte itself and
// not a separate copy.
TEST(ShiftState, LivesAt0040_0017) {
  Machine m;
  struct Case {
    uint8_t bits;
    const char* what;
  } cases[] = {{0x04, "ctrl"}, {0x08, "alt"}, {0x01 | 0x02, "both shifts"}, {0x80, "insert"}};
  for (const auto& c : cases) {
    m.SetShiftState(c.bits);
    EXPECT_EQ(m.Peek(0x40, 0x17), c.bits) << c.what;
    m.Poke(0x40, 0x17, 0);
    EXPECT_EQ(m.ShiftState(), 0) << c.what;
  }
}

// The toggle depends on scan code 0x52 together with character 0. The last call returns false
// because the key is dropped, yet bit 0x80 flips back to 0.
TEST(ShiftState, TypedInsertFlipsTheToggleEvenIntoAFullBuffer) {
  Machine m;
  EXPECT_TRUE(m.TypeKey(0x52, 0));
  EXPECT_EQ(m.ShiftState() & 0x80, 0x80);
  EXPECT_TRUE(m.TypeKey(0x52, '0'));  // the keypad's 0 with Num Lock: no toggle
  EXPECT_TRUE(m.TypeKey(0x92, 0));    // Ctrl+Insert
  EXPECT_EQ(m.ShiftState() & 0x80, 0x80);
  // Ends when the buffer refuses a key.
  while (m.PushKey(0x1E, 'a')) {
  }
  EXPECT_FALSE(m.TypeKey(0x52, 0));
  EXPECT_EQ(m.ShiftState() & 0x80, 0);
}

// A press that the program has not read must not vanish, or a quick click would be missed. The
// release is held back until ReadButtons has seen the button down, and the next look then applies
// it.
TEST(MouseButtons, AReleaseWaitsForTheDriversReadOrTheHoldLimit) {
  Machine m;
  m.PressButtons(1);
  EXPECT_TRUE(m.PressUnread());
  m.ReleaseButtons(1);
  m.Advance(10'000'000);
  m.LookAt(Look::Clock);
  EXPECT_EQ(m.Buttons(), 1);  // never read: still down
  // The read itself still reports the button down; the release follows at the look below.
  EXPECT_EQ(m.ReadButtons(), 1);
  EXPECT_FALSE(m.PressUnread());
  m.LookAt(Look::Mouse);
  EXPECT_EQ(m.Buttons(), 0);

  // Two buttons: each release waits on its own press; a bounded wait ends.
  m.PressButtons(2);
  m.ReadButtons();
  m.PressButtons(1);
  // Mask 3 releases both buttons. Button 2 has been read and goes up at once, button 1 waits for a
  // read or for 500,000 us, whichever comes first.
  m.ReleaseButtons(3, 500'000);
  EXPECT_EQ(m.Buttons(), 1);  // the right one was read down: up at once
  m.Advance(499'999);
  m.LookAt(Look::Clock);
  EXPECT_EQ(m.Buttons(), 1);
  m.Advance(1);
  m.LookAt(Look::Clock);
  EXPECT_EQ(m.Buttons(), 0);
  EXPECT_FALSE(m.PressUnread());

  // Pressed again before the read: the release is called off.
  m.PressButtons(1);
  m.ReleaseButtons(1);
  // The new press cancels the held release, so read and look together leave the button down.
  m.PressButtons(1);
  m.ReadButtons();
  m.LookAt(Look::Mouse);
  EXPECT_EQ(m.Buttons(), 1);
}

TEST(Time, ChargesAccumulateFractionsAndScaleWithSpeed) {
  Machine m;
  const double pixel = Costs::Period486().us[static_cast<size_t>(Cost::Pixel)];
  // Charging one at a time must add up to the same as one large charge; rounding at each call
  // would lose the fractions. The 1e-6 below absorbs floating-point error before the cut to whole
  // microseconds.
  for (int i = 0; i < 1000; ++i) m.Charge(Cost::Pixel);
  EXPECT_EQ(m.Now(), static_cast<uint64_t>(pixel * 1000 + 1e-6));

  Config fast;
  fast.speed = 2.0;
  Machine f(fast);
  f.Charge(Cost::DosCall, 10);
  m.Advance(0);
  Machine slow;
  slow.Charge(Cost::DosCall, 10);
  // Twice the speed means half the time for the same work.
  EXPECT_EQ(f.Now() * 2, slow.Now());
}

TEST(Time, TimeOfDayStartsAtNoonHeadless) {
  Machine m;
  // Hundredths of a second: noon is 4,320,000. With the real clock the value varies, so it is just
  // checked to lie within a day.
  EXPECT_EQ(m.StartTimeOfDay(), 12u * 3600 * 100);
  Config real;
  real.realClock = true;
  EXPECT_LT(Machine(real).StartTimeOfDay(), 24u * 3600 * 100);
}

// Handlers are static because the vector takes a plain function pointer. The counter outlives a
// test, so a test that reads it sets it to 0 first.
struct BreakProbe {
  static inline int calls = 0;
  static void Handler() { ++calls; }
  static void Thrower() { throw 42; }
};

// Three looks are made with the host attached: one with no break, one with no handler, and one
// where the host itself presses Break. That last delivery shows that the host runs before the
// pending break is examined.
TEST(CtrlBreak, DeliveredAtTheNextLookThroughVector1B) {
  Machine m;
  quinta::testing::TestHost host;
  m.SetHost(&host);
  BreakProbe::calls = 0;
  m.LookAt(Look::Keyboard);
  EXPECT_EQ(BreakProbe::calls, 0);

  // Without a handler the BIOS still stores the 0000h word.
  m.PressBreak();
  m.LookAt(Look::Keyboard);
  EXPECT_FALSE(m.BreakPending());
  EXPECT_EQ(m.KeysWaiting(), 1);
  EXPECT_EQ(m.PopKey(), 0);

  m.SetVector(0x1B, &BreakProbe::Handler);
  // Pressed while the host runs: delivered at the same look.
  host.onLook = [](Machine& mm, Look) { mm.PressBreak(); };
  m.LookAt(Look::Mouse);
  EXPECT_EQ(BreakProbe::calls, 1);
  EXPECT_EQ(host.AllLooks(), 3);
}

// The pending flag must be down even though the handler did not return; otherwise the next look
// would deliver the same break again.
TEST(CtrlBreak, AThrowingHandlerUnwindsThroughLookAt) {
  Machine m;
  m.SetVector(0x1B, &BreakProbe::Thrower);
  m.PressBreak();
  EXPECT_THROW(m.LookAt(Look::Clock), int);
  EXPECT_FALSE(m.BreakPending());
}

// The log holds changes, not calls: stopping a silent speaker or repeating 500 Hz adds nothing, so
// six calls leave three entries, stamped 1000, 2000 and 3000 us.
TEST(Speaker, LogsStartsFrequencyChangesAndStops) {
  Machine m;
  m.Speaker(false, 0);  // already silent: nothing
  m.Advance(1000);
  m.Speaker(true, 500);
  m.Speaker(true, 500);  // no change
  m.Advance(1000);
  m.Speaker(true, 800);
  m.Advance(1000);
  m.Speaker(false, 0);
  const auto& log = m.SpeakerLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].on && log[0].hz == 500 && log[0].us == 1000);
  EXPECT_TRUE(log[1].on && log[1].hz == 800 && log[1].us == 2000);
  EXPECT_TRUE(!log[2].on && log[2].us == 3000);
  EXPECT_FALSE(m.speakerOn());
}

// Text mode exists for each adapter listed, even None. A refused mode returns false and leaves the
// machine in the mode it had.
TEST(VideoModes, DependOnTheAdapter) {
  struct Case {
    Adapter adapter;
    bool cga4, ega16, vga16, vga256;
  } cases[] = {
      {Adapter::Vga, true, true, true, true},          {Adapter::Ega, true, true, false, false},
      {Adapter::Cga, true, false, false, false},       {Adapter::Mcga, true, false, false, true},
      {Adapter::Hercules, false, false, false, false}, {Adapter::None, false, false, false, false},
  };
  for (const auto& c : cases) {
    Config cfg;
    cfg.adapter = c.adapter;
    Machine m(cfg);
    const int a = static_cast<int>(c.adapter);
    EXPECT_TRUE(m.HasMode(kModeText)) << a;
    EXPECT_EQ(m.HasMode(kModeCga4), c.cga4) << a;
    EXPECT_EQ(m.HasMode(kModeEga16), c.ega16) << a;
    EXPECT_EQ(m.HasMode(kModeVga16), c.vga16) << a;
    EXPECT_EQ(m.HasMode(kModeVga256), c.vga256) << a;
    EXPECT_EQ(m.SetVideoMode(kModeVga16), c.vga16) << a;
    EXPECT_EQ(m.VideoMode(), c.vga16 ? kModeVga16 : kModeText) << a;
  }
}

// Setting the mode that is already active must still clear memory and restore palette, border and
// DAC, so the first two parts repeat their mode on purpose.
TEST(VideoModes, ModeSetResetsWhatTheBiosResets) {
  Machine m;
  m.SetVideoMode(kModeVga16);
  m.SetPaletteRegister(6, 6);
  m.SetBorder(3);
  m.WritablePlanes()[100] = 9;
  m.SetVideoMode(kModeVga16);
  EXPECT_EQ(m.PaletteRegs()[6], 20);
  EXPECT_EQ(m.PaletteRegs()[8], 56);
  EXPECT_EQ(m.Border(), 0);
  EXPECT_EQ(m.Planes().size(), 640u * 480);
  EXPECT_EQ(m.Planes()[100], 0);

  m.SetVideoMode(kModeVga256);
  m.SetDacColour(1, {1, 2, 3});
  m.Poke(0xA000, 5, 7);
  m.SetVideoMode(kModeVga256);
  EXPECT_EQ(m.Peek(0xA000, 5), 0);
  EXPECT_EQ(m.Dac()[1], (std::array<uint8_t, 3>{0, 0, 42}));
  EXPECT_EQ(m.Dac()[20], (std::array<uint8_t, 3>{14, 14, 14}));
  EXPECT_EQ(m.Dac()[32], (std::array<uint8_t, 3>{0, 0, 63}));
  EXPECT_EQ(m.Dac()[40], (std::array<uint8_t, 3>{63, 0, 0}));
  EXPECT_EQ(m.Dac()[104], (std::array<uint8_t, 3>{0, 0, 28}));
  EXPECT_EQ(m.Dac()[247], (std::array<uint8_t, 3>{11, 12, 16}));
  EXPECT_EQ(m.Dac()[255], (std::array<uint8_t, 3>{0, 0, 0}));

  m.SetVideoMode(kModeCga4);
  m.SetCgaPalette(0);
  m.SetCgaBackground(4);
  // Leaving for text mode also restores the CGA palette and background, and fills the screen with
  // spaces of attribute 0x07.
  m.SetVideoMode(kModeText);
  EXPECT_EQ(m.CgaPalette(), 1);
  EXPECT_EQ(m.CgaBackground(), 0);
  EXPECT_EQ(m.Peek(0xB800, 0), ' ');
  EXPECT_EQ(m.Peek(0xB800, 1), 0x07);
  EXPECT_EQ(m.CursorStart(), 13);
  EXPECT_EQ(m.CursorEnd(), 14);
  EXPECT_EQ(m.CharHeight(), 16);
  EXPECT_EQ(m.CharGenHeight(), 16);

  Config ega;
  ega.adapter = Adapter::Ega;
  Machine e(ega);
  // The default text font follows the adapter: 14 lines here, 16 on the VGA above.
  EXPECT_EQ(e.CharHeight(), 14);
  EXPECT_EQ(e.CharGenHeight(), 14);
}

}  // namespace
}  // namespace quinta::machine

namespace quinta::machine {
namespace {

// A machine that was used and reset is, in all the program can see, a new
// one of the configuration it was reset to.
TEST(Reset, GivesANewMachine) {
  // The target differs from the used machine in adapter and speed, so a reset that kept the old
  // configuration would show.
  Config ega;
  ega.adapter = Adapter::Ega;
  ega.speed = 2;
  Machine used;
  used.SetVideoMode(kModeVga256);
  used.Poke(0x1234, 5, 0xAB);
  used.PushKey(0x1C, 13);
  used.Charge(Cost::DosCall, 1000);
  used.Speaker(true, 440);
  used.MoveMouse(300, 100);
  used.PressButtons(1);
  used.PressBreak();
  used.Reset(ega);
  const Machine fresh(ega);
  EXPECT_EQ(used.config().adapter, Adapter::Ega);
  EXPECT_EQ(used.Now(), 0u);
  EXPECT_EQ(used.VideoMode(), fresh.VideoMode());
  EXPECT_EQ(used.Peek(0x1234, 5), 0);
  EXPECT_FALSE(used.KeyWaiting());
  EXPECT_FALSE(used.BreakPending());
  EXPECT_TRUE(used.SpeakerLog().empty());
  EXPECT_FALSE(used.speakerOn());
  EXPECT_EQ(used.MouseX(), fresh.MouseX());
  EXPECT_EQ(used.Buttons(), fresh.Buttons());
  EXPECT_EQ(used.TextRows(), fresh.TextRows());
  EXPECT_EQ(used.Frame().rgb, fresh.Frame().rgb);
  // Covers the interrupt vectors (up to 0x3FF) and the BIOS data area after them; stops at the
  // first difference.
  for (uint32_t a = 0; a < 0x500; ++a) ASSERT_EQ(used.Peek(0, a), fresh.Peek(0, a)) << a;
  // Comes last because charging moves the clock that was compared above.
  used.Charge(Cost::DosCall, 10);
  Machine scaled(ega);
  scaled.Charge(Cost::DosCall, 10);
  EXPECT_EQ(used.Now(), scaled.Now());  // the new speed's costs
}

}  // namespace
}  // namespace quinta::machine
