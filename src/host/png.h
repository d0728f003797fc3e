// RGB PNG pictures of the screen.
#pragma once

#include <filesystem>
#include <optional>

#include "machine/machine.h"

namespace quinta::host {

// False (and a message in `error`) when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const machine::Picture& picture,
              std::string* error = nullptr);
// Any PNG, converted to 8-bit RGB; nothing when it cannot be read.
std::optional<machine::Picture> ReadPng(const std::filesystem::path& path);

}  // namespace quinta::host
