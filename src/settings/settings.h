// Program-wide values fixed at start-up and read by the game and the
// presentation screens.
#pragma once

#include <cstdint>

#include "library/text.h"

namespace quinta::settings {

extern library::ShortText ProgramName;  // "QUINTA"
extern library::ShortText TitleText;
extern library::ShortText DisplayName;
extern library::ShortText LanguageCode;  // the rules page: "FR", "EN" or "GR"
extern bool soundOn;
extern int16_t AdapterKind;     // 1 CGA, 3 EGA, 9 VGA
extern int16_t GameScreenKind;  // 3
extern bool TitleShown;

extern uint8_t ScreenFrameColour;   // 11
extern uint8_t ScreenPageColour;    // 1
extern uint8_t ScreenShadowColour;  // 8
extern uint8_t InfoTextColour;      // 3
extern uint8_t TitleFrontColour;    // 13
extern uint8_t TitleBackColour;     // 5
extern uint8_t TitlePictureColour;  // 0

// The values the start-up begins from.
void ResetSettings();

}  // namespace quinta::settings
