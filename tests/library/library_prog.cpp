// A small program run by the host: the library's start-up, a move to another
// directory and other colours, then a message box. A handler installed before
// the library's runs after it and reports what the library left behind.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "library/boxes.h"
#include "library/startup.h"
#include "library/window.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace {

using namespace quinta;

void Report() {
  std::string path;
  dos::GetCurrentDir(0, path);
  char attr[8];
  std::snprintf(attr, sizeof attr, "%02X", crt::TextAttr);
  crt::WriteLn("ended in C:\\" + path + " colours " + attr + " status " +
               std::to_string(rt::ExitCode));
}

void Body() {
  rt::ExitProc = &Report;
  library::InitLibrary();
  dos::ChangeDir("\\OTHER");
  library::SetColours("Save", 15, 2);
  library::MessageBox(0, "Graphic Card must be EGA or VGA");
  crt::WriteLn("box closed");
}

}  // namespace

int main(int argc, char** argv) {
  return quinta::app::Main(argc, argv, &Body);
}
