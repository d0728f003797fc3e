/*
 * Encodes the picture whole in memory before WriteFileSafely is called, so a picture that cannot
 * be encoded leaves the target as it was.
 */
#include "util/png.h"

#include <string_view>

#include "util/safe_file.h"

namespace quinta::util {

bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgb,
              size_t size, std::string* error) {
  const std::string bytes = EncodePng(width, height, rgb, size);
  if (bytes.empty()) {
    if (error) *error = path.string() + ": no picture to write";
    return false;
  }
  return WriteFileSafely(path, bytes, error);
}

}  // namespace quinta::util
