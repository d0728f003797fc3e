/*
 * Calls the emulated video (Int10) and keyboard (Int16) services with register values, as a DOS
 * program would, and checks the effect on the machine. Call10 and Call16 load the registers, make
 * the call and return them for inspection. The function number is the high byte of ax, its
 * argument often the low byte.
 */
#include "platform/bios/bios.h"

#include "fixture.h"

namespace quinta::testing {
namespace {

using bios::Regs;
using machine::Look;

class BiosTest : public PlatformTest {};

// Table stands in for the pointer that the palette and DAC block functions take; other calls leave
// it null.
Regs Call10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
            const uint8_t* table = nullptr) {
  Regs r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.table = table;
  bios::Int10(r);
  return r;
}

Regs Call16(uint16_t ax) {
  Regs r;
  r.ax = ax;
  bios::Int16(r);
  return r;
}

// The key arrives at the first keyboard look from 50,000 us on, and just once, since LastKeyTaken
// is nonzero after it is read. At least 50 looks by then means the wait looks about once a
// millisecond or more often.
TEST_F(BiosTest, ReadKeyWaitsLettingMachineTimePass) {
  host.onLook = [](machine::Machine& mm, Look look) {
    if (look == Look::Keyboard && mm.Now() >= 50'000 && !mm.KeyWaiting() && mm.LastKeyTaken() == 0)
      mm.PushKey(0x1E, 'a');
  };
  M().SetHost(&host);
  const Regs r = Call16(0x0000);
  EXPECT_EQ(r.ax, 0x1E61);
  EXPECT_GE(M().Now(), 50'000u);
  EXPECT_LT(M().Now(), 60'000u);
  EXPECT_EQ(M().LastKeyTaken(), M().Now());
  EXPECT_GE(host.Looks(Look::Keyboard), 50);
  M().SetHost(nullptr);
}

// With no host no key can arrive, so the wait throws HostStop instead of looping forever.
TEST_F(BiosTest, WaitingWithNoHostEndsTheRun) {
  try {
    Call16(0x0000);
    FAIL() << "returned without a key";
  } catch (const machine::HostStop& stop) {
    EXPECT_EQ(stop.status, bios::kNoInputStatus);
  }
}

// Function 1 reports through the zero flag, set when the buffer is empty, and leaves the key in
// place; function 0 removes it.
TEST_F(BiosTest, KeyCheckAndShiftState) {
  Regs r = Call16(0x0100);
  EXPECT_TRUE(r.zeroFlag);
  M().PushKey(0x3B, 0);  // F1
  r = Call16(0x0100);
  EXPECT_FALSE(r.zeroFlag);
  EXPECT_EQ(r.ax, 0x3B00);
  EXPECT_EQ(M().KeysWaiting(), 1) << "the check leaves the key in the buffer";
  EXPECT_EQ(Call16(0x0000).ax, 0x3B00);
  EXPECT_EQ(Call16(0x1100).zeroFlag, true);
  M().SetShiftState(0x84);  // Insert on, Ctrl down
  EXPECT_EQ(Call16(0x0200).ax & 0xFF, 0x84);
}

TEST_F(BiosTest, CursorShapeAndPosition) {
  Call10(0x0100, 0, 0x2000);
  EXPECT_EQ(M().CursorStart(), 0x20);
  Call10(0x0100, 0, 0x0B0C);
  Call10(0x0200, 0, 0, 0x0D27);  // row 13, column 39
  EXPECT_EQ(M().CursorRow(), 13);
  EXPECT_EQ(M().CursorCol(), 39);
  const Regs r = Call10(0x0300);
  EXPECT_EQ(r.dx, 0x0D27);
  EXPECT_EQ(r.cx, 0x0B0C);
}

TEST_F(BiosTest, TeletypeControlsAndScrolling) {
  // C overwrites A after the carriage return. The line feed keeps column 1, the first backspace
  // goes to column 0, the second stays there, and D lands at the start of row 1.
  for (uint8_t c : {'A', 'B', '\r', 'C', '\n', '\b', '\b', 'D'}) Call10(0x0E00 | c);
  EXPECT_EQ(Row(0), "CB");
  EXPECT_EQ(Row(1), "D");
  // BEL beeps and moves nothing.
  const auto before = M().SpeakerLog().size();
  // Two log entries: the beep's start and its stop.
  Call10(0x0E07);
  ASSERT_EQ(M().SpeakerLog().size(), before + 2);
  EXPECT_EQ(M().SpeakerLog()[before].hz, bios::kBeepHz);
  EXPECT_FALSE(M().speakerOn());
  EXPECT_EQ(M().CursorCol(), 1);

  // A line feed on the last row scrolls; the new row takes the attribute
  // under the cursor.
  M().Poke(0xB800, (24 * 80 + 6) * 2 + 1, 0x1E);
  Call10(0x0200, 0, 0, 0x1805);
  Call10(0x0E00 | 'Z');
  Call10(0x0E0A);
  EXPECT_EQ(Row(0), "D");
  EXPECT_EQ(Row(23), "     Z");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(M().CursorRow(), 24);
  EXPECT_EQ(AttrAt(0, 24), 0x1E);
  EXPECT_EQ(AttrAt(79, 24), 0x1E);
  // Wrapping at the end of the last row scrolls too.
  Call10(0x0200, 0, 0, 0x184F);
  Call10(0x0E00 | 'W');
  EXPECT_EQ(Row(23).back(), 'W');
  EXPECT_EQ(M().CursorCol(), 0);
}

TEST_F(BiosTest, PaletteDacAndFonts) {
  uint8_t regs[17];
  for (int i = 0; i < 16; ++i) regs[i] = static_cast<uint8_t>(i);
  regs[16] = 0x41;  // only 6 bits reach the register
  Call10(0x1002, 0, 0, 0, regs);
  EXPECT_EQ(M().PaletteRegs()[6], 6);
  EXPECT_EQ(M().PaletteRegs()[15], 15);
  EXPECT_EQ(M().Border(), 1);

  const uint8_t dac[6] = {63, 32, 0, 0xFF, 1, 2};
  // Three entries are asked for from 254, but the table holds two, so reading on past 255 would
  // overrun it. 0xFF keeps its low six bits, 63.
  Call10(0x1012, 254, 3, 0, dac);  // a block running past 255 stops there
  EXPECT_EQ(M().Dac()[254], (std::array<uint8_t, 3>{63, 32, 0}));
  EXPECT_EQ(M().Dac()[255], (std::array<uint8_t, 3>{63, 1, 2}));

  Call10(0x0004);
  EXPECT_EQ(M().VideoMode(), 4);
  // The high byte of bx chooses between palette (1) and background (0). Of 0x1D the low four bits
  // count: 13.
  Call10(0x0B00, 0x0100);
  EXPECT_EQ(M().CgaPalette(), 0);
  Call10(0x0B00, 0x001D);
  EXPECT_EQ(M().CgaBackground(), 13);

  Call10(0x0003);
  Call10(0x1111);
  EXPECT_EQ(M().CharGenHeight(), 14);
  EXPECT_EQ(M().CharHeight(), 14);
  EXPECT_EQ(bios::PeekW(0x40, 0x85), 14);
  Call10(0x1114);
  EXPECT_EQ(M().CharHeight(), 16);
  Call10(0x1103, 0x0005);
  EXPECT_EQ(bios::BlockSpecifier(), 5);
  // Setting the mode again brings back the default font block.
  Call10(0x0003);
  EXPECT_EQ(bios::BlockSpecifier(), 0);
}

// An unsupported mode leaves text mode in place with no error; mode 0x10, which the EGA has, still
// works afterwards.
TEST_F(BiosTest, ModeTheAdapterLacksIsIgnored) {
  Boot([](machine::Config& c) { c.adapter = machine::Adapter::Ega; });
  Call10(0x0013);
  EXPECT_EQ(M().VideoMode(), machine::kModeText);
  Call10(0x0010);
  EXPECT_EQ(M().VideoMode(), machine::kModeEga16);
}

TEST_F(BiosTest, EveryCallCharges) {
  const uint64_t t = M().Now();
  Call16(0x0200);
  Call10(0x0300);
  EXPECT_GT(M().Now(), t);
}

}  // namespace
}  // namespace quinta::testing
