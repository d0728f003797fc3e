// The key wait of the presentation screens, the colour draw of the about
// screen, and where the title screen puts its parts on EGA and VGA.
#include <gtest/gtest.h>

#include <bitset>
#include <vector>

#include "display/adapter.h"
#include "display/glyphs.h"
#include "display/graphics.h"
#include "fixture.h"
#include "library/startup.h"
#include "library/window.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/crt/crt.h"
#include "presentation/exit.h"
#include "presentation/program.h"
#include "presentation/title.h"

namespace quinta::testing {
namespace {

TEST(RandomOtherThan, NeverRepeatsAndStaysInRange) {
  machine::Machine machine;
  const platform::ScopedBinding bound(machine);
  crt::RandSeed = 7;
  for (uint16_t n : {1, 2, 6, 14}) {
    uint16_t memory = 0;
    uint16_t previous = 1;  // memory 0 stands for the value 1
    for (int i = 0; i < 2000; ++i) {
      const uint16_t r = presentation::RandomOtherThan(n, memory);
      ASSERT_GE(r, 1);
      ASSERT_LE(r, n);
      if (n > 1) {
        ASSERT_NE(r, previous) << "n " << n << " draw " << i;
      }
      EXPECT_EQ(memory, r - 1);
      previous = r;
    }
  }
}

class KeyWait : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    mouse::InitMouse();
    library::InitLibrary();
  }
  library::KeyCode Wait(const std::bitset<256>& extra = {}) {
    library::KeyCode key = 0;
    presentation::WaitForContinue(key, extra);
    return key;
  }
};

TEST_F(KeyWait, EndsOnEnterEscSpaceOrAnExtraKey) {
  struct Case {
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    bool extraN;
    library::KeyCode want;
  };
  const Case cases[] = {
      {{{0x1E, 'a'}, {0x48, 0}, {0x1C, 13}}, false, 13},  // a letter and Up go by
      {{{0x39, ' '}}, false, 32},
      {{{0x01, 27}}, false, 27},
      {{{0x31, 'n'}, {0x1C, 13}}, false, 13},
      {{{0x31, 'n'}}, true, 'N'},  // compared upper-cased
  };
  for (const Case& c : cases) {
    for (auto [scan, ch] : c.keys) host.Key(scan, ch);
    std::bitset<256> extra;
    if (c.extraN) extra.set('N');
    EXPECT_EQ(Wait(extra), c.want);
    EXPECT_TRUE(host.Done());
  }
}

TEST_F(KeyWait, KeysTypedAheadAreDropped) {
  host.Do([](machine::Machine& mm) {
    mm.PushKey(0x1C, 13);
    mm.PushKey(0x1E, 'a');
    mm.PushKey(0x1C, 13);
  });
  EXPECT_EQ(Wait(), 13);
  EXPECT_FALSE(m_->KeyWaiting());
}

TEST_F(KeyWait, LeftClickIsEnterRightClickIsEsc) {
  for (auto [buttons, want] : {std::pair<uint8_t, uint8_t>{1, 13}, {2, 27}}) {
    host.Do([b = buttons](machine::Machine& mm) { mm.PressButtons(b); });
    host.Do([](machine::Machine& mm) { mm.ReleaseButtons(3, 0); });
    EXPECT_EQ(Wait(), want);
    while (!host.Done()) m_->LookAt(machine::Look::Mouse);
  }
}

TEST_F(KeyWait, QuitKeyLeavesGraphicsAndEndsTheProgram) {
  display::RegisterLinkedGraphics();
  display::InitGraphicsState();
  display::OpenGraphics(9);
  // The console's colours at start come back, whatever was set since.
  const library::ColourPair initial = library::InitialColours;
  library::InitialColours = {3, 0};
  library::SetColours("", 14, 1);
  host.Key(0x2D, 24);  // Ctrl+X
  EXPECT_THROW(Wait(), rt::ProgramEnd);
  EXPECT_EQ(crt::TextAttr, 0x03);
  library::InitialColours = initial;
  EXPECT_EQ(m_->VideoMode(), 3);
  EXPECT_EQ(rt::ExitCode, 0);
  EXPECT_EQ(m_->CursorRow(), 23);
  EXPECT_EQ(m_->CursorCol(), 0);
}

struct Box {
  int left = 10000, top = 10000, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

struct TitleCase {
  const char* name;
  machine::Adapter adapter;
  int16_t kind;
  int frontY, offsetY, rowPitch;
};

class Title : public PresentationTest, public ::testing::WithParamInterface<TitleCase> {
 protected:
  Box ColourBox(machine::Machine& mm, uint8_t colour) {
    Box b;
    const int w = mm.ScreenWidth(), h = mm.ScreenHeight();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (mm.Planes()[y * w + x] == colour) b.Add(x, y);
    return b;
  }
};

TEST_P(Title, NameShadowVersionAndTheAboutScreenAfter) {
  const TitleCase& c = GetParam();
  Boot(c.adapter);
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", drive / "QUINTA.PFT");
  presentation::InitSubsystems();
  display::UseGreekGlyphs(false);
  settings::AdapterKind = c.kind;
  display::SetDisplayGeometry(c.kind);

  host.Do([&](machine::Machine& mm) {
    EXPECT_TRUE(settings::TitleShown);
    const Box front = ColourBox(mm, 13), back = ColourBox(mm, 5);
    // The front copy starts in its first letter cell; the back copy is the
    // same text 6 pixels right and 8 down.
    EXPECT_GE(front.left, 90);
    EXPECT_LT(front.left, 90 + 64);
    EXPECT_GE(front.top, 2 * c.frontY + c.offsetY);
    EXPECT_LT(front.top, 2 * c.frontY + c.offsetY + 64);
    EXPECT_EQ(back.right, front.right + 6);
    EXPECT_EQ(back.bottom, front.bottom + 8);
    // Version and credit lines: glyph column 8, rows 8 and 9.
    const Box info = ColourBox(mm, 3);
    EXPECT_GE(info.left, 2 * (8 * 8 + 4));
    EXPECT_GE(info.top, 2 * (c.rowPitch * 8 + 10) + c.offsetY);
    EXPECT_LT(info.bottom, 2 * (c.rowPitch * 10 + 10) + c.offsetY);
  });
  host.Key(0x1C, 13);
  // The about screen, on both adapters in the EGA mode.
  host.Until([](machine::Machine& mm) { return mm.VideoMode() == machine::kModeEga16; });
  host.Do([](machine::Machine& mm) {
    mm.PushKey(0x1E, 'a');
    mm.PushKey(0x30, 'b');
  });
  presentation::ShowTitleScreen("1995/2009 - Version 1.25", true);
  EXPECT_TRUE(host.Done());
  EXPECT_FALSE(m_->KeyWaiting());
  EXPECT_EQ(m_->VideoMode(), machine::kModeEga16);
  EXPECT_EQ(display::TextAdapterKind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Title,
                         ::testing::Values(TitleCase{"Ega", machine::Adapter::Ega, 3, 48, 0, 14},
                                           TitleCase{"Vga", machine::Adapter::Vga, 9, 58, 40, 16}),
                         [](const auto& test) { return std::string(test.param.name); });

// A lap of the 18 pictures, taken between the about screen's looks at the
// keyboard (one at the end of each lap), with the game's own picture.
using AboutPace = PresentationTest;

TEST_F(AboutPace, ALapTakesATenthToAFifthOfASecond) {
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", drive / "QUINTA.PFT");
  presentation::InitSubsystems();
  std::vector<uint64_t> lapEnds;
  host.onLook = [&](machine::Machine& mm, machine::Look look) {
    if (look != machine::Look::Keyboard) return;
    if (mm.VideoMode() != machine::kModeEga16 || mm.KeyWaiting()) return;
    lapEnds.push_back(mm.Now());
    if (lapEnds.size() == 6) mm.PushKey(0x1C, 13);
  };
  presentation::ShowAboutScreen("QUINTA", "QUINTA");
  ASSERT_EQ(lapEnds.size(), 6u);
  // The laps differ by the texts re-coloured in them (every fifth picture).
  for (size_t i = 1; i < lapEnds.size(); ++i) {
    const uint64_t lap = lapEnds[i] - lapEnds[i - 1];
    EXPECT_GE(lap, 100'000u) << "lap " << i;
    EXPECT_LE(lap, 200'000u) << "lap " << i;
  }
}

}  // namespace
}  // namespace quinta::testing
