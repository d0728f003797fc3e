/*
 * Writes a picture as an 8-bit RGB PNG through libpng's row interface and reads one back through
 * its simplified interface. Both sides use tightly packed rows, three bytes a pixel.
 */
#include "host/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace quinta::host {

namespace {

// Closes the file on every return path, the early failures included.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool WritePng(const std::filesystem::path& path, const machine::Picture& picture,
              std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path.string() + ": " + why;
    return false;
  };
  // The rows below are read straight from rgb by offset, so its size must match exactly. Widening
  // before the multiplication keeps the product out of int.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
    return fail("no picture to write");
  }
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return fail(std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("out of memory");
  }
  // libpng reports errors by longjmp; nothing with a destructor lives
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    // A libpng error in any call below lands here. The file was opened before setjmp, so its
    // closer still runs on return.
    png_destroy_write_struct(&png, &info);
    return fail("write error");
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);  // screens compress well; speed matters more
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now; the closer drops fclose's result, so a full disk
  // has to be noticed here.
  if (std::fflush(f.get()) != 0) return fail(std::strerror(errno));
  return true;
}

std::optional<machine::Picture> ReadPng(const std::filesystem::path& path) {
  png_image image;
  // The simplified interface wants a zeroed structure with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // The format must be set before the size is computed: PNG_IMAGE_SIZE depends on it, and libpng
  // converts to it while reading.
  image.format = PNG_FORMAT_RGB;
  machine::Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return p;
}

}  // namespace quinta::host
