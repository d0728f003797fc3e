// A small program for the host's scenario runs: it echoes keys and clicks on
// the text screen, beeps, writes a file, stops on an I/O error, and says when
// its exit handler and its Ctrl-Break handler run.
#include <cstdint>
#include <span>
#include <string>

#include "app/app.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/runtime/runtime.h"

namespace {

using namespace quinta;

// The exit procedure that stood before Body installed its own.
rt::ExitProcedure savedExit = nullptr;

void ExitHandler() {
  // Putting the earlier procedure back first keeps the exit chain intact and takes this handler
  // out of it before it writes.
  rt::ExitProc = savedExit;
  crt::WriteLn("exit handler ran, code " + std::to_string(rt::ExitCode));
}

void BreakHandler() {
  crt::WriteLn("break");
  // A status of its own, so a run ended by Ctrl-Break differs from one ended by 'q', which halts
  // with 7.
  rt::Halt(3);
}

void WriteFile() {
  uint16_t handle = 0;
  if (dos::Create("OUT.TXT", 0, handle) != 0) {
    crt::WriteLn("create failed");
    return;
  }
  const std::string text = "written by the program\r\n";
  uint16_t put = 0;
  dos::Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), put);
  dos::Close(handle);
  // Reports the count DOS returned, not the length asked for; a full write shows "file 24".
  crt::WriteLn("file " + std::to_string(put));
}

void Body() {
  crt::TextMode(crt::kCO80);
  savedExit = rt::ExitProc;
  rt::ExitProc = &ExitHandler;
  dos::SetVector(0x1B, &BreakHandler);
  mousedrv::Regs r;
  // Function 0 resets the mouse driver, which answers 0xFFFF in AX when a mouse is there.
  r.ax = 0;
  mousedrv::Int33(r);
  crt::WriteLn(r.ax == 0xFFFF ? "ready, mouse" : "ready, no mouse");
  if (const int n = dos::ParamCount(); n > 0) {
    std::string args = "args " + std::to_string(n) + ":";
    for (int i = 1; i <= n; ++i) {
      // Arguments are parted by '|' so that one containing a space stays recognisable: A and B
      // show as "args 2: A|B".
      args += i > 1 ? '|' : ' ';
      args += dos::ParamStr(i);
    }
    crt::WriteLn(args);
  }
  uint16_t lastButtons = 0;
  for (;;) {
    if (crt::KeyPressed()) {
      const uint8_t ch = crt::ReadKey();
      // A key without a character arrives as 0 followed by its scan code, so a second read is
      // needed. F1 shows as "key 0 59".
      if (ch == 0) {
        crt::WriteLn("key 0 " + std::to_string(crt::ReadKey()));
      } else if (ch == 27) {
        crt::WriteLn("bye");
        return;
      } else if (ch == 'b') {
        crt::Sound(440);
        crt::Delay(200);
        crt::NoSound();
        crt::WriteLn("beep");
      } else if (ch == 'f') {
        WriteFile();
      } else if (ch == 'c') {
        crt::TextColor(14);
        crt::TextBackground(1);
        crt::WriteLn("colour");
      } else if (ch == 'q') {
        rt::Halt(7);
      } else if (ch == 'e') {
        rt::IOCheck(static_cast<int16_t>(dos::ChangeDir("\\NOWHERE")),
                    "changing to the directory C:\\NOWHERE");
      } else {
        crt::WriteLn("key " + std::to_string(ch));
      }
    }
    r = {};
    // Function 3 returns the buttons in BX and the position in CX and DX.
    r.ax = 3;
    mousedrv::Int33(r);
    // Only a change to a state with a button down is reported, so holding a button gives one line
    // and letting go gives none.
    if (r.bx != lastButtons && r.bx != 0) {
      crt::WriteLn("click " + std::to_string(r.cx) + " " + std::to_string(r.dx) + " " +
                   std::to_string(r.bx));
    }
    // Updated on releases too, or a second click with the same button would look like no change.
    lastButtons = r.bx;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return quinta::app::Main(argc, argv, &Body);
}
