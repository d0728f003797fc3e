// What the program asks while it waits for a key, in the current language,
// for rt::Asking.
#pragma once

#include <cstdint>
#include <span>

#include "platform/runtime/runtime.h"

namespace quinta::settings {

enum class Asked : uint8_t { Continue, Name, AnotherGame, Undo, PauseWithHelp, PauseWithoutHelp };

// Valid until the next call; rt::Asking keeps its own copy.
std::span<const rt::Answer> AnswersFor(Asked asked);

}  // namespace quinta::settings
