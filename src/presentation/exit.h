// Every end of the program passes through here: the closing picture, text
// mode, the farewell line, and the Ctrl-Break hook undone.
#pragma once

#include <bitset>

#include "library/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace quinta::presentation {

// What interrupt 1Bh and the head of the exit chain held before the program
// hooked them (set by InstallHandlers).
extern dos::Vector SavedBreakVector;
extern rt::ExitProcedure SavedExitProc;

void CtrlBreakHandler();
void ProgramExitHandler();
[[noreturn]] void EndProgramNow();
// Waits for Enter, Esc, Space (a left click is Enter, a right one Esc) or one
// of extraKeys; a quit key ends the program. Keys typed ahead are dropped.
void WaitForContinue(library::KeyCode& key, const std::bitset<256>& extraKeys = {});

}  // namespace quinta::presentation
