// PNG pictures of 8-bit RGB pixels, for the hosts' screenshots and the
// solver's boards. A picture is encoded whole in memory and then written
// through the one safe write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "util/picture.h"

namespace quinta::util {

// The file's bytes; empty when `size` is not width * height * 3 or the
// picture is empty.
std::string EncodePng(int width, int height, const uint8_t* rgb, size_t size);

// False, with a message naming the file and why, when it cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgb,
              size_t size, std::string* error = nullptr);
inline bool WritePng(const std::filesystem::path& path, const RgbPicture& p,
                     std::string* error = nullptr) {
  return WritePng(path, p.width, p.height, p.rgb.data(), p.rgb.size(), error);
}

// Any PNG, converted to 8-bit RGB; nothing when it cannot be read. Not in
// the page, which never reads one.
std::optional<RgbPicture> ReadPng(const std::filesystem::path& path);

}  // namespace quinta::util
