// Replaced by the generated font.
#include "machine/textfont.h"

namespace quinta::machine {

const uint8_t kTextFont8x16[256][16] = {};

}  // namespace quinta::machine
