/*
 * Brings the program to its end from a key, from Ctrl-Break or from a body that simply returns.
 * The quit paths stop at rt::Halt; the closing work sits in the exit handler, which the run time
 * calls once it is on the chain. WaitForContinue, the wait behind the rules pages, turns a quit
 * key into such an end.
 */
#include "presentation/exit.h"

#include "library/boxes.h"
#include "library/text.h"
#include "library/window.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "presentation/pictures.h"
#include "settings/answers.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::presentation {

dos::Vector SavedBreakVector = nullptr;
rt::ExitProcedure SavedExitProc = nullptr;

void CtrlBreakHandler() {
  // Sounds whatever the sound setting says: the player asked for the end.
  library::Buzz(500, 500, 500, 1);
  rt::Halt(0);
}

void ProgramExitHandler() {
  const library::ShortText picture = StartPictureName();
  if (settings::AdapterKind == 9) {
    ShowPictureVga(picture);
  } else {
    ShowPictureCga(picture);
  }
  crt::NoSound();
  graph::restorecrtmode();
  crt::TextMode(crt::kCO80);
  library::SetCursorVisible(false);
  library::SetVideoMode(3);
  crt::NoSound();
  crt::TextMode(crt::kCO80);
  crt::ClrScr();
  if (settings::TitleShown) {
    const library::ShortText farewell =
        library::ShortText(settings::Say(settings::Msg::Farewell)) + settings::DisplayName;
    // Centred around column 40: a text of 20 characters starts at column 30.
    crt::GotoXY(40 - static_cast<int>(farewell.size() / 2), 14);
    crt::Write(farewell);
  }
  crt::GotoXY(1, 23);
  library::SetCursorVisible(true);
  dos::SetVector(0x1B, SavedBreakVector);
  // This handler was taken off the chain before it ran, so the Halt below does not enter it again
  // but goes on to the handler put back here. That Halt also clears a pending run-time stop.
  rt::ExitProc = SavedExitProc;
  rt::Halt(0);
}

void EndProgramNow() {
  crt::NoSound();
  graph::restorecrtmode();
  crt::TextMode(crt::kCO80);
  library::SetColours("Initial", 0, 0);
  crt::GotoXY(1, 24);
  library::SetCursorVisible(true);
  rt::Halt(0);
}

void WaitForContinue(library::KeyCode& key, const std::bitset<256>& extraKeys) {
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Continue));
  do {
    crt::GotoXY(1, 24);
    key = library::GetKeyOrMouse();
    if (library::IsQuitKey(key)) EndProgramNow();
  } while (key != 13 && key != 27 && key != 32 && !extraKeys.test(key));
  if (crt::KeyPressed()) library::FlushKeyboard();
}

}  // namespace quinta::presentation
