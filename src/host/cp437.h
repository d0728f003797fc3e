// Code page 437, the text screen's character set, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quinta::host {

std::string Cp437ToUtf8(std::string_view bytes);
// One code point as UTF-8.
std::string Utf8(char32_t c);
// The code page 437 byte that shows c, or -1.
int UnicodeToCp437(char32_t c);
// Malformed sequences give U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace quinta::host
