// The native build's encoder and reader, on libpng.
#include "util/png.h"

#include <png.h>

#include <cstring>
#include <new>

#include "util/safe_file.h"

namespace quinta::util {

namespace {

// Pictures read back are the tests' references and screenshots; none comes
// near this.
constexpr size_t kReadLimit = 64u << 20;

void Append(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->append(reinterpret_cast<const char*>(data), n);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

void Flush(png_structp) {}

}  // namespace

std::string EncodePng(int width, int height, const uint8_t* rgb, size_t size) {
  if (width <= 0 || height <= 0 || rgb == nullptr ||
      size != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return {};
  }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // libpng reports errors by longjmp; nothing with a destructor is made
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &Append, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);  // screens compress well; speed matters more
  png_write_info(png, info);
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::optional<RgbPicture> ReadPng(const std::filesystem::path& path) {
  // The references may be reached through a link in a checkout.
  const ReadResult file = ReadFileSafely(path, kReadLimit, Links::Follow);
  if (!file.ok()) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.bytes.data(), file.bytes.size())) {
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  RgbPicture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return p;
}

}  // namespace quinta::util
