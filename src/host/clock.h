// The wall clock that hosts pace machine time and sound against.
#pragma once

#include <cstdint>

namespace quinta::host {

// Microseconds of a steady clock (never set back), from an arbitrary start.
int64_t WallUs();

}  // namespace quinta::host
