#include "util/printable.h"

#include <cstdint>

namespace quinta::util {

std::string Printable(std::string_view s, size_t most) {
  bool cut = false;
  if (s.size() > most) {
    size_t end = most;
    while (end > 0 && (static_cast<uint8_t>(s[end]) & 0xC0) == 0x80) --end;
    s = s.substr(0, end);
    cut = true;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 3);
  auto escape = [&](uint8_t b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    // C1 controls (U+0080 to U+009F) are controls to a terminal too.
    const bool c1 = b == 0xC2 && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 0x80 &&
                    static_cast<uint8_t>(s[i + 1]) <= 0x9F;
    if (c1) {
      escape(b);
      escape(static_cast<uint8_t>(s[++i]));
    } else if (b < 0x20 || b == 0x7F) {
      escape(b);
    } else {
      out += static_cast<char>(b);
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace quinta::util
