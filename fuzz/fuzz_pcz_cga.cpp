// The start picture in the four-colour way: any file is shown or refused,
// never read beyond what it holds.
#include "fuzz/harness.h"
#include "presentation/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  fuzz::Scratch s;
  s.Put("QUINTA.PCZ", data, size);
  fuzz::Guarded([] { presentation::ShowPictureCga("QUINTA.PCZ"); });
  return 0;
}
