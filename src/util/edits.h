// How far apart two words are, for naming the option a mistyped word meant.
#pragma once

#include <cstddef>
#include <string_view>

namespace quinta::util {

// The fewest insertions, deletions and changes of single bytes that turn a
// into b.
size_t Edits(std::string_view a, std::string_view b);

}  // namespace quinta::util
