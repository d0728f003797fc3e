// Pictures of the machine's screen as PNG files, by the utilities' writer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "machine/machine.h"
#include "util/png.h"

namespace quinta::host {

// False (and a message in `error`) when the file cannot be written.
inline bool WritePng(const std::filesystem::path& path, const machine::Picture& picture,
                     std::string* error = nullptr) {
  return util::WritePng(path, picture.width, picture.height, picture.rgb.data(), picture.rgb.size(),
                        error);
}

// Any PNG, converted to 8-bit RGB; nothing when it cannot be read.
inline std::optional<machine::Picture> ReadPng(const std::filesystem::path& path) {
  std::optional<util::RgbPicture> read = util::ReadPng(path);
  if (!read) return std::nullopt;
  machine::Picture p;
  p.width = read->width;
  p.height = read->height;
  p.rgb = std::move(read->rgb);
  return p;
}

}  // namespace quinta::host
