// How far apart two words are, for naming the option a mistyped word meant.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quinta::util {

// The fewest insertions, deletions and changes of single bytes that turn a
// into b.
size_t Edits(std::string_view a, std::string_view b);

// The option a mistyped word most likely meant, of `names` ("--help"...):
// the first that starts with what was typed, its dashes and any "=VALUE"
// left out and in any case (-v: --version), else the one fewest edits away,
// of those one with the same first letter.
// Both programs suggest this way.
std::string NearestOption(std::string_view typed, const std::vector<std::string>& names);

}  // namespace quinta::util
