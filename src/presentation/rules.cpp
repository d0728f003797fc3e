/*
 * Shows the rules between the title and the game, as centred glyph text on a framed page. Each
 * line written moves the shared GlyphRow down by one, so a page sets its first row and then just
 * writes. The GR code gets a single page with one line instead of the two pages.
 */
#include "presentation/rules.h"

#include "display/glyphs.h"
#include "display/graphics.h"
#include "presentation/exit.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::presentation {

namespace {

// Code page 737.
constexpr char kGreekLine[] =
    "CTRL+\x95 : \x84\xA5\xA6\x9B\xA6\xAA \x8F\xA8\xA6\x9A\xA8\xE1\xA3\xA3\x98\xAB\xA6\xAA";

void OpenHelpPage() {
  display::DrawScreenFrame(settings::ScreenFrameColour, settings::ScreenPageColour,
                           settings::ScreenShadowColour);
  display::GlyphColour = settings::InfoTextColour;
}

}  // namespace

void WriteHelpLine(const library::LongText& text) {
  // Centred around column 19: 10 characters start at column 14, and 39 is the longest text that
  // still starts at column 0 or later.
  display::GlyphColumn = static_cast<int16_t>(19 - text.size() / 2);
  display::DrawGlyphText(text);
  ++display::GlyphRow;
}

void ShowRulesHelp() {
  library::KeyCode key = 0;
  display::OpenGraphics(settings::AdapterKind);
  OpenHelpPage();
  if (settings::LanguageCode == "GR") {
    display::GlyphRow = 1;
    // Eight empty lines take the row from 1 to 9, where the Greek line lands.
    for (int i = 0; i < 8; ++i) WriteHelpLine("");
    WriteHelpLine(kGreekLine);
    WaitForContinue(key);
    return;
  }
  display::GlyphRow = 0;
  for (const std::string_view line : settings::SayLines(settings::Page::RulesOne)) {
    WriteHelpLine(library::LongText(line));
  }
  WaitForContinue(key);
  // Esc skips the second page; the other keys that end the wait lead on to it.
  if (key == 27) return;
  OpenHelpPage();
  display::GlyphRow = 1;
  for (const std::string_view line : settings::SayLines(settings::Page::RulesTwo)) {
    WriteHelpLine(library::LongText(line));
  }
  WaitForContinue(key);
}

}  // namespace quinta::presentation
