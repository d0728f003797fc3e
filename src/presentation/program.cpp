/*
 * Takes the program from its first step to the play loop. ProgramMain starts the subsystems, names
 * the program, hooks the exits and, through StartUp, settles language, sound and adapter; then
 * come the title, the rules, the scores and play. The command line is read twice: once for the
 * language alone, then for the adapter and sound, because messages in between already need their
 * language. Several steps may end the program by rt::Halt instead of returning.
 */
#include "presentation/program.h"

#include "display/adapter.h"
#include "display/glyphs.h"
#include "display/graphics.h"
#include "game/highscores.h"
#include "game/playloop.h"
#include "game/viewer.h"
#include "library/boxes.h"
#include "library/files.h"
#include "library/keyboard.h"
#include "library/startup.h"
#include "library/text.h"
#include "mouse/cursor.h"
#include "mouse/driver.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "presentation/exit.h"
#include "presentation/pictures.h"
#include "presentation/rules.h"
#include "presentation/title.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::presentation {

using library::ShortText;

void InstallHandlers() {
  // Both old values are saved before they are replaced, since ProgramExitHandler puts them back.
  // The hooks go in ahead of StartUp because StartUp itself can halt, and that end must pass
  // through the handler too.
  SavedBreakVector = dos::GetVector(0x1B);
  dos::SetVector(0x1B, CtrlBreakHandler);
  SavedExitProc = rt::ExitProc;
  rt::ExitProc = ProgramExitHandler;
  StartUp();
}

namespace {

// Before the adapter is chosen, so that its refusal speaks the language.
// The texts follow the last of FR and EN; GR changes only the rules page,
// so "/EN /GR" is an English game with the Greek rules line.
void ChooseLanguage() {
  // Any stored code but EN gives French texts, GR included.
  settings::CurrentLanguage =
      settings::LanguageCode == "EN" ? settings::Language::English : settings::Language::French;
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    const ShortText arg = library::UpperCase(dos::ParamStr(i));
    // Only stops the language scan, keeping what came before it: "/EN /? /FR" stays English. The
    // program ends at the same switch in StartUp's own loop.
    if (arg == "/?") return;
    if (arg == "/FR") {
      settings::LanguageCode = "FR";
      settings::CurrentLanguage = settings::Language::French;
    } else if (arg == "/EN") {
      settings::LanguageCode = "EN";
      settings::CurrentLanguage = settings::Language::English;
    } else if (arg == "/GR") {
      settings::LanguageCode = "GR";
    }
  }
}

}  // namespace

void StartUp() {
  // Provisional, until the adapter is chosen below: an end before that finds a kind other than 9
  // and shows the closing picture the four-colour way.
  settings::AdapterKind = 1;
  library::SetCursorVisible(false);
  settings::LanguageCode =
      library::ReadSetting(library::StartDirectory + "\\" + settings::ProgramName, "FR");
  ChooseLanguage();
  // Has to follow ChooseLanguage, as the text is taken in the current language.
  library::MessageBoxAnswer = settings::Say(settings::Msg::AnswerContinue).data();
  settings::soundOn = library::ReadSetting(library::StartDirectory + "\\XJ-S", "") != "NoBuzz";
  settings::AdapterKind =
      display::ChooseAdapterKind(library::StartDirectory, display::DetectAdapter());

  // Later switches override earlier ones; "/?" ends before the rest is seen.
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    const ShortText arg = library::UpperCase(dos::ParamStr(i));
    if (arg == "/CGA") {
      settings::AdapterKind = 1;
    } else if (arg == "/EGA") {
      settings::AdapterKind = 3;
    } else if (arg == "/VGA") {
      settings::AdapterKind = 9;
    } else if (arg == "/S") {
      settings::soundOn = false;
    } else if (arg == "/?") {
      // The exit handler still shows the closing picture, by the kind set so far: "/VGA /?" takes
      // the 256-colour way.
      rt::Halt(0);
    }
  }

  if (mouse::MousePresent) mouse::ShowDriverCursor(false);
  display::UseGreekGlyphs(settings::LanguageCode == "GR");
  // A game to watch opens on its board.
  if (!rt::ReplayWanted()) ShowPictureCga(StartPictureName());

  switch (settings::AdapterKind) {
    case 3:
      display::SetDisplayGeometry(3);
      break;
    case 9:
      display::SetDisplayGeometry(9);
      display::ResetVgaText();
      break;
    // Reached by every kind but 3 and 9, so "/CGA" with no later adapter switch ends here, after
    // the start picture. Halt does not return, hence no break.
    default:
      library::MessageBox(0, library::ShortText(settings::Say(settings::Msg::CardRefused)));
      rt::Halt(0);
  }
  settings::GameScreenKind = settings::AdapterKind;
}

void ReportNoMouse() {
  library::MessageBox(0, settings::ProgramName + settings::Say(settings::Msg::NeedsMouse));
  rt::Halt(0);
}

void InitSubsystems() {
  mouse::InitMouse();
  library::InitLibrary();
  display::RegisterLinkedGraphics();
  display::InitGraphicsState();
  display::InitGlyphText();
}

void ProgramMain() {
  settings::ResetSettings();
  // Runs before the exit handler is hooked, so a halt in these steps would skip the closing
  // picture.
  InitSubsystems();

  // Must be set before InstallHandlers: StartUp builds the settings path from it, and the picture
  // names come from it too.
  settings::ProgramName = "QUINTA";
  settings::TitleText = settings::ProgramName;
  settings::DisplayName = settings::ProgramName;
  InstallHandlers();
  settings::GameScreenKind = 3;

  settings::ScreenFrameColour = 11;
  settings::ScreenPageColour = 1;
  settings::ScreenShadowColour = 8;
  settings::InfoTextColour = 3;
  settings::TitleFrontColour = 13;
  settings::TitleBackColour = 5;
  settings::TitlePictureColour = 0;
  crt::Randomize();

  // A kept game to watch: straight to the board, no game to play.
  if (rt::ReplayWanted()) game::ShowReplay();
  ShowTitleScreen(kVersionText, true);
  ShowRulesHelp();
  if (!mouse::MousePresent) ReportNoMouse();
  game::LoadHighScores();
  game::PlayLoop();
}

}  // namespace quinta::presentation
