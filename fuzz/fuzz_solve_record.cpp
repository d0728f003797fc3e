// The solver's game record reader, with a round trip: a record it reads,
// written back, reads as the same game and writes the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "solver/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const quinta::solver::ReadResult first = quinta::solver::ReadRecord(text);
  if (first.error) {
    // The reason quotes the record only through the escaping of messages.
    for (char c : first.error->reason) {
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
  }
  const std::string written = quinta::solver::WriteRecord(first.game);
  const quinta::solver::ReadResult again = quinta::solver::ReadRecord(written);
  if (again.error || again.game.score != first.game.score || again.game.moves != first.game.moves ||
      quinta::solver::WriteRecord(again.game) != written) {
    std::abort();
  }
  return 0;
}
