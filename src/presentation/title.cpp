/*
 * Draws the title page, then the about screen that follows it. ShowTitleScreen paints frame,
 * picture and letters from back to front, waits for the user if asked, and ends by calling
 * ShowAboutScreen. That one lays out its text once, then circles the border through DrawAboutTile
 * until a key or mouse button stops it. These steps share the global About, so its text position,
 * picture and remembered colours must be set before the first tile is drawn.
 */
#include "presentation/title.h"

#include <span>

#include "display/adapter.h"
#include "display/glyphs.h"
#include "display/graphics.h"
#include "display/records.h"
#include "library/files.h"
#include "library/keyboard.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/crt/crt.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "presentation/exit.h"
#include "settings/answers.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::presentation {

AboutScreen About;

namespace {

// backX is 3 more than frontX in every layout, so the back letters show beside the front ones
// whatever the title's length.
struct TitleLayout {
  int16_t backX, frontX, gap;
};

// By the length of the title, 4 to 8 letters.
constexpr TitleLayout kTitleLayouts[] = {
    {68, 65, 32}, {48, 45, 32}, {48, 45, 16}, {42, 39, 8}, {35, 32, 0}};

// Other lengths take the nearest entry. The test for less than 4 must precede the subtraction,
// which would wrap on an unsigned length. Six letters give index 2: 48, 45, 16.
const TitleLayout& LayoutFor(size_t length) {
  const size_t i = length < 4 ? 0 : length > 8 ? 4 : length - 4;
  return kTitleLayouts[i];
}

constexpr const char* kHeading = "Collection Zinolia";

}  // namespace

// A repeated draw moves on to the next value, wrapping at n: with n = 14 and memory 13, a draw of
// 13 stores 0 and returns 1. n must be at least 2 for the result to differ.
uint16_t RandomOtherThan(uint16_t n, uint16_t& memory) {
  uint16_t r = crt::Random(n);
  if (r == memory) r = static_cast<uint16_t>((memory + 1) % n);
  memory = r;
  return static_cast<uint16_t>(r + 1);
}

// The position is read before drawing, so the next line starts in the same column wherever the
// drawing leaves it.
void WriteGlyphLine(const library::LongText& text) {
  const int16_t column = display::GlyphColumn, row = display::GlyphRow;
  display::DrawGlyphText(text);
  display::SetGlyphPosition(column, static_cast<int16_t>(row + 1));
}

// An empty text still moves textY down by 20, which is how the about screen leaves its blank
// lines.
void WriteAboutLine(const library::ShortText& text) {
  graph::setcolor(About.textColour);
  graph::outtextxy(About.textX, About.textY, text.view());
  About.textY = static_cast<int16_t>(About.textY + 20);
}

void DrawAboutTile(int16_t x, int16_t y) {
  if (About.pictureLoaded) {
    const uint16_t c = RandomOtherThan(14, About.lastPictureColour);
    const uint8_t* record = About.pictureBuffer.data();
    // Every position is tested, set or not: that test is most of a lap.
    rt::Work(static_cast<uint32_t>((display::kPictureLastRow - display::kPictureFirstRow + 1) *
                                   display::kPictureWidth));
    for (int py = 0; py <= display::kPictureLastRow - display::kPictureFirstRow; ++py) {
      for (int px = 0; px < display::kPictureWidth; ++px) {
        // Unset pixels are left alone. A later lap sets the same pixels at the same place, so the
        // picture changes colour without being erased.
        if (display::PicturePixelSet(record, px, py))
          graph::putpixel(static_cast<int16_t>(x + px), static_cast<int16_t>(y + py), c);
      }
    }
  } else {
    // Without a picture the pause still spaces out the colour changes of the texts.
    library::Pause(10);
  }
  // True on one call in five. The redraw relies on the centred justification and the textX that
  // ShowAboutScreen leaves set before its loop.
  if (About.tileCount == 0) {
    // Drawn over themselves: only the colour changes.
    About.textColour = static_cast<uint8_t>(RandomOtherThan(6, About.lastTextColour) + 8);
    About.textY = 100;
    graph::setusercharsize(1, 1, 1, 1);
    WriteAboutLine(kHeading);
    // Both texts share lastTextColour, so the greeting never gets the heading's new colour. The
    // results 1 to 6 become colours 9 to 14.
    About.textColour = static_cast<uint8_t>(RandomOtherThan(6, About.lastTextColour) + 8);
    graph::setusercharsize(1, 2, 1, 2);
    About.textY = About.greetingY;
    WriteAboutLine(About.greeting);
  }
  About.tileCount = static_cast<int16_t>((About.tileCount + 1) % 5);
}

void ShowAboutScreen(const library::ShortText& programName, const library::ShortText& displayName) {
  rt::DataFile file;
  // A file that does not open is no error: the screen then runs without pictures.
  About.pictureLoaded = library::OpenDataFile(file, programName + ".PFT", "Old") == 0;
  if (About.pictureLoaded) {
    About.pictureBuffer.assign(display::kPictureRecordSize, 0);
    uint16_t got = 0;
    rt::IOCheck(rt::BlockRead(file, About.pictureBuffer, got), "reading " + file.name);
    if (got < display::kPictureRecordSize) rt::RunError(rt::kReadError, "reading " + file.name);
    rt::IOCheck(rt::Close(file), "closing " + file.name);
  }

  // Kept for the last line of the function, which undoes the switch to geometry 3.
  About.savedTextAdapterKind = display::TextAdapterKind;
  display::SetDisplayGeometry(3);
  display::OpenGraphics(3);

  const int16_t maxX = graph::getmaxx(), maxY = graph::getmaxy();
  graph::setfillstyle(graph::SOLID_FILL, 0);
  graph::bar(0, 0, maxX, maxY);
  graph::setcolor(11);
  graph::rectangle(0, 0, maxX, maxY);
  graph::settextstyle(static_cast<uint16_t>(display::GameFont), graph::HORIZ_DIR, 1);

  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  About.textX = static_cast<int16_t>(maxX / 2);
  About.textColour = 10;
  About.textY = 100;
  graph::setusercharsize(1, 1, 1, 1);
  WriteAboutLine(kHeading);
  WriteAboutLine("");

  graph::settextjustify(graph::LEFT_TEXT, graph::CENTER_TEXT);
  About.textX = 102;
  About.textColour = 3;
  graph::setusercharsize(4, 10, 1, 2);
  WriteAboutLine(library::ShortText(settings::Say(settings::Msg::AboutLine1)));
  WriteAboutLine(library::ShortText(settings::Say(settings::Msg::AboutLine2)));
  WriteAboutLine("");
  WriteAboutLine(library::ShortText(settings::Say(settings::Msg::AboutLine3)));
  WriteAboutLine("");

  graph::settextjustify(graph::CENTER_TEXT, graph::CENTER_TEXT);
  About.textX = static_cast<int16_t>(maxX / 2);
  About.textColour = 13;
  graph::setusercharsize(1, 2, 1, 2);
  // The lines above, blank ones included, have moved textY from 100 to 240. DrawAboutTile needs
  // this row to redraw the greeting exactly over itself.
  About.greetingY = About.textY;
  About.greeting = library::ShortText(settings::Say(settings::Msg::AboutGreeting)) + displayName +
                   settings::Say(settings::Msg::AboutGreetingEnd);
  WriteAboutLine(About.greeting);

  if (mouse::MousePresent) mouse::PrepareMouseCursor(15, 0);

  About.tileCount = 0;
  About.lastPictureColour = 0;
  About.lastTextColour = 0;
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Continue));
  // A lap is 18 tiles, clockwise from the top left. The last two loops stop at 1 so that no corner
  // is drawn twice. As 18 is not a multiple of 5, the text redraws fall on different tiles from
  // lap to lap.
  for (;;) {
    for (int16_t i = 0; i <= 4; ++i) DrawAboutTile(static_cast<int16_t>(107 * i + 5), 10);
    for (int16_t j = 0; j <= 4; ++j) DrawAboutTile(540, static_cast<int16_t>(70 * j + 10));
    for (int16_t i = 4; i >= 1; --i) DrawAboutTile(static_cast<int16_t>(107 * i + 5), 290);
    for (int16_t j = 4; j >= 1; --j) DrawAboutTile(5, static_cast<int16_t>(70 * j + 10));
    // Input is looked at once per lap, after the last tile. buttons stays 0 without a mouse, so a
    // key alone can then end the loop.
    uint16_t buttons = 0, mx = 0, my = 0;
    if (mouse::MousePresent) mouse::GetMouseState(buttons, mx, my);
    if (crt::KeyPressed() || buttons != 0) break;
  }
  // Keeps the key that ended this screen from answering the next one.
  if (crt::KeyPressed()) library::FlushKeyboard();

  if (About.pictureLoaded) {
    // clear alone would keep the vector's memory.
    About.pictureBuffer.clear();
    About.pictureBuffer.shrink_to_fit();
  }
  display::SetDisplayGeometry(About.savedTextAdapterKind);
}

void ShowTitleScreen(const library::ShortText& versionText, bool wait) {
  const TitleLayout& layout = LayoutFor(settings::TitleText.size());
  const bool vga = settings::AdapterKind == 9;
  display::OpenGraphics(settings::AdapterKind);
  display::DrawScreenFrame(settings::ScreenFrameColour, settings::ScreenPageColour,
                           settings::ScreenShadowColour);

  rt::DataFile file;
  if (library::OpenDataFile(file, settings::ProgramName + ".PFT", "Old") == 0) {
    display::DrawScreenFrame(settings::ScreenFrameColour, settings::ScreenPageColour,
                             settings::ScreenShadowColour);
    display::GlyphColour = settings::TitlePictureColour;
    display::DrawPictureRecord(file, 1, 50, 55, 6, vga ? 7 : 5, display::GlyphColour);
    rt::IOCheck(rt::Close(file), "closing " + file.name);
  }

  // The front letters lie 4 higher and 3 to the left of the back ones, and are drawn second to
  // cover them.
  const int16_t backY = vga ? 62 : 52, frontY = vga ? 58 : 48;
  display::GlyphColour = settings::TitleBackColour;
  display::DrawBigText(layout.backX, backY, layout.gap, settings::TitleText);
  display::GlyphColour = settings::TitleFrontColour;
  display::DrawBigText(layout.frontX, frontY, layout.gap, settings::TitleText);

  display::GlyphColour = settings::InfoTextColour;
  display::SetGlyphPosition(8, 8);
  WriteGlyphLine(versionText);
  WriteGlyphLine(kCreditLine);
  settings::TitleShown = true;

  // Without the wait, the about screen replaces the title at once.
  if (wait) {
    library::KeyCode key = 0;
    WaitForContinue(key);
  }
  ShowAboutScreen(settings::ProgramName, settings::DisplayName);
}

}  // namespace quinta::presentation
