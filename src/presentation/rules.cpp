#include "presentation/rules.h"

#include "display/glyphs.h"
#include "display/graphics.h"
#include "presentation/exit.h"
#include "settings/settings.h"

namespace quinta::presentation {

namespace {

// Code page 437: \x82 e acute, \x88 e circumflex, \x85 a grave, \x97 u grave.
constexpr const char* kPageOne[] = {
    "Le but du jeu est de former le",
    "maximum d'alignements de",
    "5 jetons !",
    "",
    "On pose un jeton en cliquant",
    "sur une case.",
    "Lorsque plusieurs alignements",
    "sont possibles, il faut",
    "cliquer sur un des jetons",
    ("bleus pour pr\x82"
     "ciser lequel"),
    "doit \x88tre retenu.",
};

constexpr const char* kPageTwo[] = {
    "Lorsqu'un pion rose est pris, on",
    "gagne un pion que l'on pourra",
    "poser sur n'importe quelle case !",
    "",
    "Pour poser un pion gagn\x82, cliquer",
    "sur le carr\x82 des pions gagn\x82s.",
    "La souris change de couleur.",
    "On pose alors le pion o\x97 on veut.",
    "",
    "CTRL+X  pour QUITTER le programme",
};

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
    for (int i = 0; i < 8; ++i) WriteHelpLine("");
    WriteHelpLine(kGreekLine);
    WaitForContinue(key);
    return;
  }
  display::GlyphRow = 0;
  for (const char* line : kPageOne) WriteHelpLine(line);
  WaitForContinue(key);
  if (key == 27) return;
  OpenHelpPage();
  display::GlyphRow = 1;
  for (const char* line : kPageTwo) WriteHelpLine(line);
  WaitForContinue(key);
}

}  // namespace quinta::presentation
