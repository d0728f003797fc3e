// The closing picture in the 256-colour way, with the file's own header
// line length and palette.
#include "fuzz/harness.h"
#include "presentation/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  fuzz::Scratch s;
  s.Put("QUINTA.PCZ", data, size);
  fuzz::Guarded([] { presentation::ShowPictureVga("QUINTA.PCZ"); });
  return 0;
}
