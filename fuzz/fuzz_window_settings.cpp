// The window's remembered settings: any text parses, and what it gives,
// written back, reads the same with nothing to warn about.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/window/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta::host::window;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string warning;
  const WindowSettings s = ParseSettings(text, &warning);
  if (s.width != 0 && (s.width < 320 || s.width > 16384 || s.height < 240 || s.height > 16384))
    __builtin_trap();
  const std::string written = FormatSettings(s);
  std::string again;
  if (!(ParseSettings(written, &again) == s) || !again.empty()) __builtin_trap();
  if (FormatSettings(ParseSettings(written, nullptr)) != written) __builtin_trap();
  return 0;
}
