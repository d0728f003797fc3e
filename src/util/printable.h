// Outside input quoted in a message on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quinta::util {

// `s` cut to about `most` bytes (with "..." when cut, never inside a UTF-8
// character) and with control characters written as \xNN, so that a message
// stays one short line that does nothing to the terminal.
std::string Printable(std::string_view s, size_t most);

}  // namespace quinta::util
