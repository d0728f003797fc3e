#include "library/text.h"

#include <cstdio>

namespace quinta::library {

ShortText UpperCase(const ShortText& text) {
  ShortText out;
  for (char c : text.view()) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

ShortText TrimRight(const ShortText& text) {
  int16_t last = static_cast<int16_t>(text.size());
  while (last > 0 && text.at(static_cast<size_t>(last)) == ' ') --last;
  return CopyRange(text, 1, last);
}

LongText CopyRange(const LongText& text, int16_t first, int16_t last) {
  // 32-bit arithmetic: last - first + 1 overflows 16 bits at the extremes.
  int32_t from = first;
  int32_t to = last;
  int32_t length = static_cast<int32_t>(text.size());
  if (to - from + 1 < 0 || from > length) return {};
  // Positions before the first character take no part.
  if (from < 1) from = 1;
  if (to > length) to = length;
  if (to < from) return {};
  return LongText(
      text.view().substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

ShortText PadLeft(const ShortText& text, int16_t width) {
  int32_t missing = int32_t{width} - static_cast<int32_t>(text.size());
  if (missing <= 0) return text;
  // Only what fits in the result matters; the rest is cut anyway.
  size_t spaces = std::min<size_t>(static_cast<size_t>(missing), ShortText::kCapacity);
  ShortText out(std::string(spaces, ' '));
  out += text.view();
  return out;
}

ShortText IntToText(int16_t value) {
  char buffer[8];
  int n = std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
  return ShortText(std::string_view(buffer, static_cast<size_t>(n)));
}

}  // namespace quinta::library
