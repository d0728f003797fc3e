// The one-line setting file reader and the text-file line reader under it.
#include "fuzz/harness.h"
#include "library/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  fuzz::Scratch s;
  s.Put("X.1FO", data, size);
  fuzz::Guarded([] {
    library::TakeStartDirectory();
    library::ShortText value = library::ReadSetting("X", "DEFAULT");
    if (value.size() > library::ShortText::kCapacity) __builtin_trap();
  });
  return 0;
}
