// The README shows only screens the tests pin: every picture of a screen in
// docs/ is one of the references, pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/reference.h"

namespace fs = std::filesystem;

namespace quinta::testing {
namespace {

const fs::path kDocs = fs::path(QUINTA_SOURCE_DIR) / "docs";

// Not screens of the program: the pages the library tests draw (glyphs,
// stroked fonts), the browser's views of the page and the solver's board.
bool NotAScreen(const fs::path& p) {
  for (const char* other :
       {"glyphs.png", "fonts.png", "web-page.png", "web-phone.png", "solver-record-game.png"})
    if (p.filename() == other) return true;
  return false;
}

TEST(Docs, EveryScreenPictureIsAReference) {
  if (UpdatingReferences()) GTEST_SKIP() << "the update rewrites the docs pictures";
  std::vector<util::RgbPicture> refs;
  for (const auto& e : fs::directory_iterator(ReferenceFolder()))
    if (e.path().extension() == ".png") refs.push_back(util::ReadPng(e.path()).value());
  int screens = 0;
  for (const auto& e : fs::directory_iterator(kDocs)) {
    if (e.path().extension() != ".png" || NotAScreen(e.path())) continue;
    ++screens;
    const auto pic = util::ReadPng(e.path());
    ASSERT_TRUE(pic.has_value()) << e.path();
    bool found = false;
    for (const auto& r : refs)
      found = found || (r.width == pic->width && r.height == pic->height && r.rgb == pic->rgb);
    EXPECT_TRUE(found) << e.path() << " is no reference screen; QUINTA_UPDATE_REFERENCES=1 "
                       << "rewrites the docs pictures from the references";
  }
  EXPECT_GT(screens, 0);
}

TEST(Docs, ReadmeShowsOnlyPicturesThatExist) {
  const std::string readme = Slurp(fs::path(QUINTA_SOURCE_DIR) / "README.md");
  const std::regex picture(R"(\]\((docs/[^)]+\.png)\))");
  int n = 0;
  for (std::sregex_iterator i(readme.begin(), readme.end(), picture), end; i != end; ++i, ++n)
    EXPECT_TRUE(fs::exists(fs::path(QUINTA_SOURCE_DIR) / (*i)[1].str())) << (*i)[1];
  EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace quinta::testing
