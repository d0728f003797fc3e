// The game record's reader with its named comments, and a round trip: the
// moves and comments it reads, written back, read the same again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/game_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const quinta::util::ParsedRecord first = quinta::util::ParseRecord(text);
  // What goes back into a record or a message is printable.
  for (const std::string* s : {&first.error, &first.info.name, &first.info.date}) {
    for (char c : *s) {
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) std::abort();
    }
  }
  if (first.moves.size() != first.lineOf.size()) std::abort();
  const std::string written = quinta::util::FormatRecord(first.moves, first.info);
  const quinta::util::ParsedRecord again = quinta::util::ParseRecord(written);
  if (again.errorLine || again.moves != first.moves || again.info.score != first.info.score ||
      again.info.practice != first.info.practice ||
      quinta::util::FormatRecord(again.moves, again.info) != written) {
    std::abort();
  }
  // The link carries the same moves.
  const quinta::util::DecodedLink link =
      quinta::util::DecodeLink(quinta::util::EncodeLink(first.moves));
  if (link.fault != quinta::util::DecodedLink::Fault::None || link.moves != first.moves)
    std::abort();
  return 0;
}
