/*
 * Checks how the graphics library detects an adapter, registers drivers and fonts, opens, resets
 * and closes a mode, and what state each step leaves. The usual path is Boot with an adapter,
 * RegisterAll, then initgraph, after which the library's answers are compared with the machine's
 * own video mode, palette registers and memory. Errors go into one shared result that graphresult
 * returns and clears, so the place of each graphresult call matters. initgraph and detectgraph
 * take driver and mode by reference, which is why the tests pass local variables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics_fixture.h"

namespace quinta::graph::testing {
namespace {

using machine::Adapter;

using SetupTest = ScreenTest;

// Detection works without any registered driver. With no adapter the error code comes back in the
// driver variable itself and the mode is 0.
TEST_F(SetupTest, DetectReportsTheAdapter) {
  const struct {
    Adapter adapter;
    int16_t driver, mode;
  } cases[] = {{Adapter::Vga, VGA, VGAHI}, {Adapter::Ega, EGA, EGAHI},
               {Adapter::Cga, CGA, CGAHI}, {Adapter::Hercules, HERCMONO, 0},
               {Adapter::Mcga, MCGA, 5},   {Adapter::None, grNotDetected, 0}};
  for (const auto& c : cases) {
    Boot(c.adapter);
    // 77 is neither a driver nor a mode expected here, so a variable left unwritten fails the
    // test.
    int16_t driver = 77, mode = 77;
    detectgraph(driver, mode);
    EXPECT_EQ(driver, c.driver) << static_cast<int>(c.adapter);
    EXPECT_EQ(mode, c.mode) << static_cast<int>(c.adapter);
  }
}

// The result tells the causes apart: an adapter that can't run the driver gives grNotDetected,
// while a driver with no registered image gives grFileNotFound. A Hercules card falls in the
// second group, because it is detected but RegisterAll has only the CGA and EGA/VGA images.
TEST_F(SetupTest, OpeningFailsWithTheUsualResult) {
  const struct {
    const char* what;
    Adapter adapter;
    bool registered;
    int16_t driver, mode;
    int16_t result;
  } cases[] = {
      {"VGA driver on an EGA", Adapter::Ega, true, VGA, VGAHI, grNotDetected},
      {"EGA driver on a CGA", Adapter::Cga, true, EGA, EGAHI, grNotDetected},
      {"detection without an adapter", Adapter::None, true, DETECT, 0, grNotDetected},
      {"detection of a Hercules card", Adapter::Hercules, true, DETECT, 0, grFileNotFound},
      {"a driver that is not linked in", Adapter::Vga, true, HIRES, 0, grFileNotFound},
      {"drivers not registered", Adapter::Vga, false, VGA, VGAHI, grFileNotFound},
      {"no such VGA mode", Adapter::Vga, true, VGA, 3, grInvalidMode},
      {"the 640 x 200 EGA mode", Adapter::Vga, true, EGA, EGALO, grInvalidMode},
      {"negative mode", Adapter::Vga, true, VGA, -1, grInvalidMode},
      {"driver number out of range", Adapter::Vga, true, 42, 0, grInvalidDriver},
  };
  for (const auto& c : cases) {
    Boot(c.adapter);
    // The unregistered case comes after registered ones, so it also relies on Boot starting
    // without earlier registrations.
    if (c.registered) RegisterAll();
    int16_t driver = c.driver, mode = c.mode;
    initgraph(driver, mode, "..");
    EXPECT_EQ(graphresult(), c.result) << c.what;
    // The first read returned the failure and cleared it, so this one must find no error.
    EXPECT_EQ(graphresult(), grOk) << c.what << ": graphresult resets";
    // A failed opening must leave the machine in text mode.
    EXPECT_EQ(m_->VideoMode(), machine::kModeText) << c.what;
    putpixel(1, 1, 15);  // nothing is open: no effect, no crash
    EXPECT_EQ(graphresult(), grNoInitGraph) << c.what;
  }
}

// The last two codes belong to no known result, one negative and one positive, and both fall back
// to the general text.
TEST_F(SetupTest, EveryResultHasItsMessage) {
  const struct {
    int16_t code;
    const char* text;
  } cases[] = {{grOk, "No error"},
               {grNoInitGraph, "Graphics not installed"},
               {grNotDetected, "Graphics hardware not detected"},
               {grFileNotFound, "Device driver file not found"},
               {grInvalidDriver, "Invalid device driver file"},
               {grNoLoadMem, "Not enough memory to load driver"},
               {grNoScanMem, "Out of memory in scan fill"},
               {grNoFloodMem, "Out of memory in flood fill"},
               {grFontNotFound, "Font file not found"},
               {grNoFontMem, "Not enough memory to load font"},
               {grInvalidMode, "Invalid graphics mode for selected driver"},
               {grError, "Graphics error"},
               {grIOerror, "Graphics I/O error"},
               {grInvalidFont, "Invalid font file"},
               {grInvalidFontNum, "Invalid font number"},
               {grInvalidVersion, "Invalid version of file"},
               {-99, "Graphics error"},
               {12, "Graphics error"}};
  for (const auto& c : cases) EXPECT_STREQ(grapherrormsg(c.code), c.text) << c.code;
}

// A driver image returns its driver number and a font image its font number. The image shared by
// EGA and VGA answers with EGA.
TEST_F(SetupTest, RegistrationTakesOnlyTheLinkedImages) {
  Boot(Adapter::Vga);
  EXPECT_EQ(registerbgidriver(CgaDriver), CGA);
  EXPECT_EQ(registerbgidriver(EgaVgaDriver), EGA);
  EXPECT_EQ(registerbgifont(TriplexFont), TRIPLEX_FONT);
  EXPECT_EQ(registerbgifont(LittFont), SMALL_FONT);
  EXPECT_EQ(registerbgifont(SansFont), SANS_SERIF_FONT);
  EXPECT_EQ(registerbgifont(ScriptFont), SCRIPT_FONT);
  EXPECT_EQ(registerbgifont(ScriptFont), SCRIPT_FONT) << "twice gives the same number";
  EXPECT_EQ(graphresult(), grOk);

  // A copy of a real image is still not a linked image.
  uint8_t copy[64] = {};
  // With the first 20 bytes genuine and the rest zero, a check of the header alone would accept
  // this copy.
  std::memcpy(copy, EgaVgaDriver, 20);  // its header
  int one = 1;
  EXPECT_EQ(registerbgidriver(nullptr), grInvalidDriver);
  // A genuine image of the wrong kind is refused too: a font is no driver, and below a driver is
  // no font.
  EXPECT_EQ(registerbgidriver(SansFont), grInvalidDriver);
  EXPECT_EQ(registerbgidriver(&one), grInvalidDriver);
  EXPECT_EQ(registerbgidriver(copy), grInvalidDriver);
  EXPECT_EQ(registerbgifont(nullptr), grInvalidFont);
  EXPECT_EQ(registerbgifont(EgaVgaDriver), grInvalidFont);
  EXPECT_EQ(registerbgifont(&one), grInvalidFont);
}

// The registrations that succeed after the bad one must not clear its error, so a single
// graphresult at the end still reports it.
TEST_F(SetupTest, AFailureIsKeptUntilItIsRead) {
  // The program registers all four fonts before it looks at the result.
  Boot(Adapter::Vga);
  int bogus = 0;
  EXPECT_GE(registerbgifont(SansFont), 0);
  EXPECT_LT(registerbgifont(&bogus), 0);
  EXPECT_GE(registerbgifont(TriplexFont), 0);
  EXPECT_GE(registerbgifont(ScriptFont), 0);
  EXPECT_STREQ(grapherrormsg(graphresult()), "Invalid font file");
}

// The limits are the last valid values, so 640 x 480 in 16 colours gives 639, 479 and 15. A VGA
// adapter also opens the EGA and CGA drivers, and VGAMED shares its BIOS mode with EGAHI.
TEST_F(SetupTest, DetectedModesOpenAtTheirSize) {
  const struct {
    Adapter adapter;
    int16_t driver, mode;
    uint8_t bios;
    int16_t maxX, maxY;
    uint16_t maxColour;
  } cases[] = {{Adapter::Vga, DETECT, 0, machine::kModeVga16, 639, 479, 15},
               {Adapter::Ega, DETECT, 0, machine::kModeEga16, 639, 349, 15},
               {Adapter::Vga, EGA, EGAHI, machine::kModeEga16, 639, 349, 15},
               {Adapter::Vga, VGA, VGAMED, machine::kModeEga16, 639, 349, 15},
               {Adapter::Cga, DETECT, 0, machine::kModeCga4, 319, 199, 3},
               {Adapter::Vga, CGA, CGAC0, machine::kModeCga4, 319, 199, 3}};
  for (const auto& c : cases) {
    Boot(c.adapter);
    RegisterAll();
    int16_t driver = c.driver, mode = c.mode;
    initgraph(driver, mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(m_->VideoMode(), c.bios);
    EXPECT_EQ(getmaxx(), c.maxX);
    EXPECT_EQ(getmaxy(), c.maxY);
    EXPECT_EQ(getmaxcolor(), c.maxColour);
    // Drawing starts in the highest colour of the mode.
    EXPECT_EQ(getcolor(), c.maxColour);
    closegraph();
    EXPECT_EQ(m_->VideoMode(), machine::kModeText);
  }
}

// Every setting is first moved away from its default, so that a value setgraphmode fails to reset
// shows up below.
TEST_F(SetupTest, SetGraphModeClearsAndResetsEverySetting) {
  Boot(Adapter::Vga);
  RegisterAll();
  int16_t driver = VGA, mode = VGAHI;
  initgraph(driver, mode, "");
  setcolor(4);
  setbkcolor(1);
  setfillstyle(SOLID_FILL, 2);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setwritemode(XOR_PUT);
  settextstyle(SCRIPT_FONT, HORIZ_DIR, 0);
  setusercharsize(2, 1, 2, 1);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  bar(0, 0, 20, 20);
  // Kept to prove that the script font was really in use; if it were 8 as well, the width check
  // after the reset would show nothing.
  const uint16_t scriptWidth = textwidth("W");

  setgraphmode(VGAHI);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(getpixel(5, 5), 0);
  EXPECT_EQ(getcolor(), 15);
  EXPECT_EQ(getbkcolor(), 0);
  EXPECT_EQ(m_->PaletteRegs()[0], 0);
  EXPECT_EQ(textwidth("W"), 8) << "default font";
  EXPECT_NE(scriptWidth, 8);
  // Solid thin line in copy mode, solid fill in colour 15, left/top text.
  line(10, 10, 12, 10);
  // Drawn a second time on purpose: in XOR mode this would erase the line. The empty rows above
  // and below it in the block rule out the thick style.
  line(10, 10, 12, 10);
  EXPECT_EQ(Block(9, 9, 13, 11), (std::vector<std::string>{".....", ".FFF.", "....."}));
  bar(30, 30, 30, 30);
  EXPECT_EQ(getpixel(30, 30), 15);
  // Clears the line and the bar, so the ink measured next is the letter's alone.
  setgraphmode(VGAHI);
  outtextxy(100, 100, "W");
  const Ink ink = InkOf(*m_);
  // Text still centred on y = 100 would begin above it. Hung from the top, an 8-row cell covers
  // 100 to 107.
  EXPECT_GE(ink.top, 100) << "top justification hangs the text from y";
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.bottom, 107) << "in an 8 x 8 cell";

  setgraphmode(9);
  EXPECT_EQ(graphresult(), grInvalidMode);
}

// The register takes the EGA's own colour number, not the index: 6 becomes 0x14, and 8 to 15
// become 0x38 to 0x3F. Only the low four bits count, so 31 acts as 15 and gives 0x3F.
TEST_F(SetupTest, BackgroundColourIsPaletteEntryZero) {
  Boot(Adapter::Ega);
  RegisterAll();
  int16_t driver = EGA, mode = EGAHI;
  initgraph(driver, mode, "");
  const struct {
    uint16_t colour;
    uint8_t ega;
  } cases[] = {{1, 1}, {6, 0x14}, {8, 0x38}, {14, 0x3E}, {0, 0}, {31, 0x3F}};
  for (const auto& c : cases) {
    setbkcolor(c.colour);
    EXPECT_EQ(m_->PaletteRegs()[0], c.ega) << c.colour;
    EXPECT_EQ(m_->PaletteRegs()[1], 1) << "other entries stay";
  }
  setbkcolor(1);
  const util::RgbPicture p = m_->Frame();
  // No pixel was redrawn: they still hold 0, and the frame shows them blue through the changed
  // palette entry.
  EXPECT_EQ(p.rgb[0], 0x00);
  EXPECT_EQ(p.rgb[2], 0xAA) << "the cleared screen shows blue";
}

// After restorecrtmode, drawing is refused with grNoInitGraph, yet setgraphmode alone brings
// graphics back without another initgraph.
TEST_F(SetupTest, RestoreCrtModeLeavesGraphicsUntilSetGraphMode) {
  Boot(Adapter::Vga);
  RegisterAll();
  int16_t driver = VGA, mode = VGAHI;
  initgraph(driver, mode, "");
  restorecrtmode();
  EXPECT_EQ(m_->VideoMode(), machine::kModeText);
  bar(0, 0, 639, 479);  // must not touch the text screen
  EXPECT_EQ(graphresult(), grNoInitGraph);
  EXPECT_EQ(m_->Peek(0xB800, 0), ' ');
  setgraphmode(VGAHI);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(m_->VideoMode(), machine::kModeVga16);
  // Another driver after closegraph: the registrations survive it.
  closegraph();
  driver = EGA, mode = EGAHI;
  initgraph(driver, mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(m_->VideoMode(), machine::kModeEga16);
}

// A byte holds four pixels of two bits, leftmost in the top bits, and odd rows start at 0x2000.
// Pixel 5, 1 is therefore the second pixel of byte 0x2001, and colour 2 there reads 2 << 4 = 0x20.
TEST_F(SetupTest, CgaPixelsGoToTheInterleavedBanks) {
  Boot(Adapter::Cga);
  RegisterAll();
  int16_t driver = CGA, mode = CGAC1;
  initgraph(driver, mode, "");
  ASSERT_EQ(graphresult(), grOk);
  putpixel(0, 0, 3);
  putpixel(5, 1, 2);
  putpixel(400, 1, 1);  // clipped
  EXPECT_EQ(m_->Peek(0xB800, 0), 0xC0);
  EXPECT_EQ(m_->Peek(0xB800, 0x2001), 0x20);
  EXPECT_EQ(getpixel(5, 1), 2);
  EXPECT_EQ(getpixel(0, 0), 3);
  setbkcolor(1);
  EXPECT_EQ(m_->CgaBackground(), 1);
  // 7 & 3 = 3, hence the rows of 3 expected below.
  setfillstyle(SOLID_FILL, 7);  // masked to the four colours
  bar(10, 10, 13, 11);
  EXPECT_EQ(Block(10, 10, 13, 11), (std::vector<std::string>{"3333", "3333"}));
  // Blocks keep two bits a pixel and come back across the banks.
  std::vector<uint8_t> block(imagesize(3, 0, 7, 1));
  // Five pixels need 10 bits, so 2 bytes a row; two rows and the 4-byte header make 8.
  EXPECT_EQ(block.size(), 4u + 2 * 2);
  getimage(3, 0, 7, 1, block);
  putimage(20, 5, block, COPY_PUT);
  EXPECT_EQ(Block(20, 5, 24, 6), Block(3, 0, 7, 1));
  // Column 22 is two right of the block's left edge, as 5 is of 3, so this is the pixel put at 5,
  // 1 earlier.
  EXPECT_EQ(getpixel(22, 6), 2);
}

// Boot is left out, so no machine is bound. The calls must return without effect: getpixel gives
// 0, and the result stays an error to the end.
TEST_F(SetupTest, NothingHappensWithoutAMachine) {
  ASSERT_FALSE(platform::Bound());
  int16_t driver = DETECT, mode = 0;
  detectgraph(driver, mode);
  EXPECT_EQ(driver, grNotDetected);
  RegisterAll();
  driver = VGA, mode = VGAHI;
  initgraph(driver, mode, "");
  EXPECT_NE(graphresult(), grOk);
  setgraphmode(VGAHI);
  setbkcolor(3);
  line(0, 0, 10, 10);
  bar(0, 0, 10, 10);
  fillellipse(5, 5, 6, 4);
  outtextxy(0, 0, "x");
  std::vector<uint8_t> block(64);
  getimage(0, 0, 3, 3, block);
  putimage(0, 0, block, COPY_PUT);
  EXPECT_EQ(getpixel(1, 1), 0);
  restorecrtmode();
  closegraph();
  EXPECT_EQ(graphresult(), grNoInitGraph);
}

TEST_F(SetupTest, CallsCostMachineTime) {
  Boot(Adapter::Ega);
  RegisterAll();
  int16_t driver = EGA, mode = EGAHI;
  initgraph(driver, mode, "");
  const uint64_t t0 = m_->Now();
  setcolor(1);
  const uint64_t t1 = m_->Now();
  bar(0, 0, 639, 349);
  const uint64_t t2 = m_->Now();
  // Setting a colour may take no time at all, so equal times pass here. The clock counts
  // microseconds, and the bar must take more than 10 ms.
  EXPECT_GE(t1, t0);
  EXPECT_GT(t2 - t1, 10000u) << "a full-screen bar takes tens of milliseconds";
}

}  // namespace
}  // namespace quinta::graph::testing
