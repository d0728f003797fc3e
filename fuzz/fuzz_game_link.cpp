// The link decoder: whatever the code, the moves it gives are moves of the
// board, and encoded again they decode to themselves.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/game_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const quinta::util::DecodedLink link = quinta::util::DecodeLink(code);
  for (const quinta::util::RecordMove& m : link.moves) {
    if (m.col < 0 || m.col >= 18 || m.row < 0 || m.row >= 18) std::abort();
  }
  const std::string again = quinta::util::EncodeLink(link.moves);
  const quinta::util::DecodedLink back = quinta::util::DecodeLink(again);
  if (back.fault != quinta::util::DecodedLink::Fault::None || back.moves != link.moves)
    std::abort();
  // A code that decodes whole is the one the encoder makes.
  if (link.fault == quinta::util::DecodedLink::Fault::None && again != code) std::abort();
  return 0;
}
