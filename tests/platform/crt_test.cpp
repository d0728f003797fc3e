/*
 * Drives the text console through its calls and checks the outcome on the machine's screen memory,
 * cursor, key queue and speaker log. Two coordinate systems meet here: the console counts columns
 * and rows from 1 inside the current window, while Row, AttrAt and the machine's cursor count from
 * 0 over the whole screen. The fixture boots a machine before each test, so window, colours and
 * machine time start afresh. Tests that need a second start within one test bind or boot again.
 */
#include "platform/crt/crt.h"

#include <set>
#include <vector>

#include "fixture.h"

namespace quinta::testing {
namespace {

using namespace quinta::crt;
using machine::Look;

class CrtTest : public PlatformTest {};

TEST_F(CrtTest, WindowCoordinatesWrapAndScroll) {
  Window(11, 6, 15, 8);  // 5 columns, 3 rows: screen columns 10-14, rows 5-7
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(M().CursorCol(), 10);
  EXPECT_EQ(M().CursorRow(), 5);
  TextAttr = 0x1E;
  // The text abcde fills row 5 and fgh wraps to row 6, so ij lands on row 7. Each of the next two
  // line feeds scrolls the window once, which leaves ij, kl and mn. A line feed keeps the column,
  // so the carriage return works on either side of it.
  Write("abcdefgh\r\nij\n\rkl\r\nmn");
  // Four lines in a window of three: the first scrolled out.
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), std::string(10, ' ') + "ij");
  EXPECT_EQ(Row(6), std::string(10, ' ') + "kl");
  EXPECT_EQ(Row(7), std::string(10, ' ') + "mn");
  EXPECT_EQ(Row(8), "");
  EXPECT_EQ(AttrAt(14, 7), 0x1E) << "the scrolled-in row takes the text attribute";
  EXPECT_EQ(AttrAt(15, 7), 0x07) << "outside the window nothing changes";
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);

  GotoXY(6, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 3);
  GotoXY(5, 2);
  EXPECT_EQ(WhereX(), 5);
  // Backspace only moves the cursor: from column 5 two steps lead to column 3, and Z lands right
  // after kl.
  Write("\b\bZ");
  EXPECT_EQ(Row(6), std::string(10, ' ') + "klZ");
  Write("\b\b\b\b\b\b");  // stops at the left edge
  EXPECT_EQ(WhereX(), 1);

  Window(0, 1, 80, 25);  // invalid: ignored
  // Row in the high byte, column in the low byte, both from 0: row 5 and column 10, then row 7 and
  // column 14.
  EXPECT_EQ(WindMin, 0x050A);
  EXPECT_EQ(WindMax, 0x070E);
}

TEST_F(CrtTest, ClearScreenAndLine) {
  Write("outside");
  Window(3, 3, 10, 5);
  TextBackground(4);
  Write("xxxxxxxx");
  ClrScr();
  EXPECT_EQ(Row(0), "outside");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(AttrAt(2, 2), 0x47);
  EXPECT_EQ(AttrAt(9, 4), 0x47);
  EXPECT_EQ(AttrAt(10, 4), 0x07);
  EXPECT_EQ(WhereX(), 1);
  TextBackground(0);
  Write("abcdef");
  GotoXY(3, 1);
  // Clears from window column 3 to the window's right edge in the current attribute, so screen
  // column 9 turns from 0x47 to 0x07.
  ClrEol();
  EXPECT_EQ(Row(2), "  ab");
  EXPECT_EQ(AttrAt(9, 2), 0x07);
}

TEST_F(CrtTest, ColoursAndTextModeRestoreTheStart) {
  struct Case {
    uint8_t fg, bg, attr;
  };
  // The background keeps its low three bits, so 9 becomes 1. A foreground above 15 sets the blink
  // bit: 16 on 2 is 0x80 + 0x20 + 0, or 0xA0.
  const Case cases[] = {
      {14, 1, 0x1E}, {14 + 128, 1, 0x9E}, {16, 2, 0xA0}, {15, 9, 0x1F}, {7, 0, 0x07},
  };
  for (const auto& c : cases) {
    TextColor(c.fg);
    TextBackground(c.bg);
    EXPECT_EQ(TextAttr, c.attr) << int{c.fg} << "/" << int{c.bg};
  }
  // The start attribute is the one under the cursor at start, blink off.
  M().Poke(0xB800, (3 * 80 + 4) * 2 + 1, 0x9E);
  M().SetCursor(4, 3);
  platform::Bind(&M());  // binding again starts the console over on this screen
  EXPECT_EQ(StartAttr(), 0x1E);
  EXPECT_EQ(TextAttr, 0x1E);
  Window(2, 2, 5, 5);
  TextColor(4);
  TextMode(kCO80);
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_EQ(WindMin, 0);
  EXPECT_EQ(WindMax, 0x184F);
  EXPECT_EQ(M().VideoMode(), machine::kModeText);
}

TEST_F(CrtTest, ExtendedKeysComeInTwoReads) {
  M().PushKey(0x3B, 0);  // F1
  M().PushKey(0x1E, 'a');
  EXPECT_TRUE(KeyPressed());
  // A key without a character reads as 0 first, and its scan code stays pending for the next read,
  // so KeyPressed must remain true in between.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x3B);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
}

// Kept outside the test because the handler set as the vector captures nothing.
int breaks = 0;

TEST_F(CrtTest, CtrlBreakRunsTheVectorAndIsNoKey) {
  breaks = 0;
  M().SetVector(0x1B, [] { ++breaks; });
  M().PressBreak();
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(breaks, 1);
  M().PressBreak();
  M().PushKey(0x1C, '\r');
  EXPECT_EQ(ReadKey(), '\r');
  EXPECT_EQ(breaks, 2);
}

TEST_F(CrtTest, SoundAndDelay) {
  M().SetHost(&host);
  const uint64_t t = M().Now();
  Sound(500);
  Delay(250);
  NoSound();
  Sound(0);  // no divide by zero: silence
  EXPECT_EQ(M().Now() - t, 250'000u);
  // One look at the clock for each millisecond of the delay.
  EXPECT_EQ(host.Looks(Look::Clock), 250);
  ASSERT_GE(M().SpeakerLog().size(), 2u);
  // The last two entries are the tone's start and its end, so Sound(0) on a silent speaker adds no
  // entry.
  const auto& log = M().SpeakerLog();
  EXPECT_TRUE(log[log.size() - 2].on);
  EXPECT_EQ(log[log.size() - 2].hz, 500u);
  EXPECT_EQ(log.back().us - log[log.size() - 2].us, 250'000u);
  EXPECT_FALSE(M().speakerOn());
  M().SetHost(nullptr);
}

TEST_F(CrtTest, RandomRepeatsFromTheSameTimeOfDay) {
  auto draw = [] {
    Randomize();
    std::vector<uint16_t> v;
    for (int i = 0; i < 50; ++i) v.push_back(Random(18));
    return v;
  };
  const auto first = draw();
  const uint32_t seed = RandSeed;
  // Booting puts the time of day back to its start, so Randomize arrives at the same seed.
  Boot();
  EXPECT_EQ(draw(), first);
  EXPECT_EQ(RandSeed, seed);
  for (uint16_t v : first) EXPECT_LT(v, 18);
  EXPECT_GT(std::set<uint16_t>(first.begin(), first.end()).size(), 10u);
  EXPECT_EQ(Random(0), 0);
  // A later time of day gives another sequence.
  Boot();
  M().Advance(1'000'000);
  EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace quinta::testing
