// The title screen (framed page, enlarged title picture, the name in big
// two-colour letters, version and credit lines) and the collection's about
// screen with its border of pictures in changing colours.
#pragma once

#include <cstdint>
#include <vector>

#include "library/text.h"

namespace quinta::presentation {

// The line under the version on the title screen.
inline constexpr const char* kCreditLine = "Collection Zinolia";

// About-screen state, shared by its steps.
struct AboutScreen {
  std::vector<uint8_t> pictureBuffer;  // record 1 of the ".PFT" file
  bool pictureLoaded = false;
  int16_t textX = 0, textY = 0;
  uint8_t textColour = 0;
  int16_t greetingY = 0;
  library::ShortText greeting;
  int16_t tileCount = 0;
  uint16_t lastPictureColour = 0, lastTextColour = 0;
  int16_t savedTextAdapterKind = 0;
};
extern AboutScreen About;

void ShowTitleScreen(const library::ShortText& versionText, bool wait);
void ShowAboutScreen(const library::ShortText& programName, const library::ShortText& displayName);
// Draws text at the glyph position, then moves one row down to the column
// it started from.
void WriteGlyphLine(const library::LongText& text);
void DrawAboutTile(int16_t x, int16_t y);
void WriteAboutLine(const library::ShortText& text);
// A number 1..n whose 0-based value differs from memory, which it updates.
uint16_t RandomOtherThan(uint16_t n, uint16_t& memory);

}  // namespace quinta::presentation
