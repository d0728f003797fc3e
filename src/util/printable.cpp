/*
 * Copies bytes 0x20 to 0x7E unchanged and escapes the rest, a newline as \x0a. The limit counts
 * input bytes, so escaped output can be four times as long.
 */
#include "util/printable.h"

#include <cstdint>

namespace quinta::util {

std::string Printable(std::string_view s, size_t most) {
  const bool cut = s.size() > most;
  if (cut) s = s.substr(0, most);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 3);
  for (const char c : s) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace quinta::util
