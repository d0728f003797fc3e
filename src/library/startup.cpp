/*
 * Sets up the library's shared state at program start and undoes its effects at the end through
 * the runtime's exit procedure. InitLibrary records the start directory, colours and earlier exit
 * procedure, which LibraryExitHandler later puts back. It must run before the program changes
 * directory or colours, or the changed ones would be restored.
 */
#include "library/startup.h"

#include "library/files.h"
#include "library/keyboard.h"
#include "library/window.h"
#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace quinta::library {

namespace {

rt::ExitProcedure previousExit = nullptr;

void GoToStartDirectory() {
  // A bare "C:" means the current directory of that drive, so the root needs its backslash.
  ShortText target = StartDirectory == StartDrive.view() ? StartDrive + "\\" : StartDirectory;
  uint8_t letter = UpperCase(target).at(1);
  if (target.at(2) == ':' && letter >= 'A' && letter <= 'Z')
    dos::SetCurrentDrive(static_cast<uint8_t>(letter - 'A'));
  dos::ChangeDir(target.view());  // a start directory that is gone is left alone
}

}  // namespace

void InitLibrary() {
  PauseDuration = 0;
  PauseStep = 10;
  TakeStartDirectory();
  LibraryExitCode = 0;
  // Installing twice must not make the handler its own successor.
  if (rt::ExitProc != LibraryExitHandler) previousExit = rt::ExitProc;
  rt::ExitProc = LibraryExitHandler;
  InsertMode = (bios::Peek(0x40, 0x17) & 0x80) != 0;
  LibraryWindow = {1, 1, 80, 25};
  Pause(1);
  SetCursorVisible(true);
  InitialColours = {static_cast<uint8_t>(crt::TextAttr % 16),
                    static_cast<uint8_t>(crt::TextAttr / 16)};
  SetColours("Save", InitialColours.foreground, InitialColours.background);
  crt::NoSound();
}

void LibraryExitHandler() {
  crt::NoSound();
  SetColours("Initial", 0, 0);
  GoToStartDirectory();
  crt::Flush();
  // Put back before Halt, so that the earlier procedure runs next and not this handler again.
  rt::ExitProc = previousExit;
  previousExit = nullptr;
  rt::Halt(LibraryExitCode);
}

}  // namespace quinta::library
