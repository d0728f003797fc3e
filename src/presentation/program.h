// The program's main body: the start-up steps of every part in their fixed
// order, then the main body up to the play loop.
#pragma once

namespace quinta::presentation {

inline constexpr const char* kVersionText = "1995/2009 - Version 1.25";

// The mouse, the library, the linked graphics and the glyph text, started in
// the order the program's start needs them.
void InitSubsystems();
void ProgramMain();
// Hooks Ctrl-Break and the exit chain, then runs StartUp.
void InstallHandlers();
// Settings, command line, start picture, adapter check. Returns only with an
// EGA or VGA chosen and its glyph geometry set.
void StartUp();
[[noreturn]] void ReportNoMouse();

}  // namespace quinta::presentation
