// The program's command line, read by the start-up: whatever it holds, the
// start-up either ends the program or returns with an EGA or VGA chosen.
#include <string>

#include "display/adapter.h"
#include "display/graphics.h"
#include "fuzz/harness.h"
#include "library/startup.h"
#include "mouse/cursor.h"
#include "presentation/program.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  if (size > 200) return 0;
  fuzz::Scratch s(machine::Adapter::Vga, std::string(reinterpret_cast<const char*>(data), size));
  fuzz::Guarded([] {
    settings::ResetSettings();
    presentation::InitSubsystems();
    presentation::StartUp();
    if (settings::AdapterKind != 3 && settings::AdapterKind != 9) __builtin_trap();
  });
  return 0;
}
