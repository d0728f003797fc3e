// The hosts' script parser.
#include <string_view>

#include "host/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta::host::script;
  ScriptError error;
  auto commands = ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!commands && error.line <= 0) __builtin_trap();  // a refusal names its line
  return 0;
}
