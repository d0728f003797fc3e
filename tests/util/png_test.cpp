/*
 * Checks PNG writing and reading through real files, each test starting from an empty folder of
 * its own. A small generated picture goes out to disk and back, then serves as the pixel buffer
 * for sizes the encoder must refuse. Failed writes must return false with the file's name in the
 * error, and failed reads give an empty optional.
 */
#include "util/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"

namespace quinta::testing {
namespace {

namespace fs = std::filesystem;

// Every pixel a colour of its own, rows of an odd length.
util::RgbPicture Sample() {
  util::RgbPicture p;
  p.width = 5;
  p.height = 3;
  // The product wraps past 255 from i = 16 (272 becomes 16), but 17 is odd, so the 45 bytes all
  // differ and a swapped channel or shifted row shows.
  for (int i = 0; i < p.width * p.height * 3; ++i) p.rgb.push_back(static_cast<uint8_t>(i * 17));
  return p;
}

TEST(Png, WrittenPicturesReadBackPixelForPixel) {
  const fs::path dir = FreshTestFolder("png-");
  const util::RgbPicture p = Sample();
  std::string error;
  ASSERT_TRUE(util::WritePng(dir / "a.png", p, &error)) << error;
  const std::string bytes = Slurp(dir / "a.png");
  EXPECT_EQ(bytes, util::EncodePng(p.width, p.height, p.rgb.data(), p.rgb.size()));
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  const auto back = util::ReadPng(dir / "a.png");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->rgb, p.rgb);
  // Written whole under the name, nothing else left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(Png, NothingIsWrittenForAPictureThatDoesNotAddUp) {
  const fs::path dir = FreshTestFolder("png-");
  util::RgbPicture p = Sample();
  // A 5 x 3 picture needs 45 bytes. The last two sizes equal width * height * 3, so only a check
  // of the dimensions themselves refuses them.
  const struct {
    const char* what;
    int width, height;
    size_t size;
  } cases[] = {
      {"short", 5, 3, 44}, {"long", 5, 3, 46}, {"no width", 0, 3, 0}, {"negative", -5, -3, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(util::EncodePng(c.width, c.height, p.rgb.data(), c.size).empty());
    std::string error;
    EXPECT_FALSE(util::WritePng(dir / "a.png", c.width, c.height, p.rgb.data(), c.size, &error));
    EXPECT_NE(error.find("a.png"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Png, FailuresNameTheFile) {
  const fs::path dir = FreshTestFolder("png-");
  std::string error;
  // Nothing creates the folder "missing", so a valid picture fails on its path alone.
  EXPECT_FALSE(util::WritePng(dir / "missing" / "a.png", Sample(), &error));
  EXPECT_NE(error.find("a.png"), std::string::npos) << error;
  // Not a picture, and no file at all: nothing read.
  Spit(dir / "text.png", "not a picture");
  EXPECT_FALSE(util::ReadPng(dir / "text.png").has_value());
  EXPECT_FALSE(util::ReadPng(dir / "none.png").has_value());
}

}  // namespace
}  // namespace quinta::testing
