/*
 * Holds the program-wide settings with their starting values, and the function that puts most of
 * them back.
 */
#include "settings/settings.h"

#include "settings/texts.h"

namespace quinta::settings {

library::ShortText ProgramName = "QUINTA";
library::ShortText TitleText = "QUINTA";
library::ShortText DisplayName = "QUINTA";
library::ShortText LanguageCode = "FR";
bool soundOn = true;
int16_t AdapterKind = 1;
int16_t GameScreenKind = 3;
bool TitleShown = false;

uint8_t ScreenFrameColour = 11;
uint8_t ScreenPageColour = 1;
uint8_t ScreenShadowColour = 8;
uint8_t InfoTextColour = 3;
uint8_t TitleFrontColour = 13;
uint8_t TitleBackColour = 5;
uint8_t TitlePictureColour = 0;

// Also returns the texts to French, but leaves the screen colours as they are. ProgramName must be
// set first, since the two names after it copy it.
void ResetSettings() {
  ProgramName = "QUINTA";
  TitleText = ProgramName;
  DisplayName = ProgramName;
  LanguageCode = "FR";
  CurrentLanguage = Language::French;
  soundOn = true;
  AdapterKind = 1;
  GameScreenKind = 3;
  TitleShown = false;
}

}  // namespace quinta::settings
