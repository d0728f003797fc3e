// The page's view of the kept games: a record's link code, made by the
// program's own reader and encoder, so that the page and quinta-solve give
// the same link for a game.

#include <emscripten.h>

#include <string>

#include "util/game_record.h"

extern "C" {

// The code of the record's moves ("" when the text is not a whole record).
// The text stays the caller's; the answer lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* quinta_link_of(const char* text) {
  static std::string code;
  const quinta::util::ParsedRecord r = quinta::util::ParseRecord(text == nullptr ? "" : text);
  code = r.errorLine ? std::string() : quinta::util::EncodeLink(r.moves);
  return code.c_str();
}
}
