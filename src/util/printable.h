// Outside input quoted in a message on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quinta::util {

// `s` cut to `most` bytes (with "..." when cut) and with every byte outside
// printable ASCII written as \xNN, so that a message stays one short line
// that does nothing to the terminal, whatever the terminal's character set.
std::string Printable(std::string_view s, size_t most);

}  // namespace quinta::util
