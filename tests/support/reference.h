// Screens compared with the reference pictures and text dumps committed in
// tests/reference/screens/. A mismatch writes what was seen, and for a picture a
// difference picture, under the build tree's reference-failures/ and names
// both. QUINTA_UPDATE_REFERENCES=1 takes what was seen as the new reference
// instead, and copies it to its docs/ picture when it has one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "machine/machine.h"
#include "util/png.h"

namespace quinta::testing {

inline std::filesystem::path ReferenceFolder() {
  return std::filesystem::path(QUINTA_SOURCE_DIR) / "tests" / "reference" / "screens";
}
inline std::filesystem::path ReferenceFailureFolder() {
  return std::filesystem::path(QUINTA_BINARY_DIR) / "reference-failures";
}
inline bool UpdatingReferences() {
  const char* v = std::getenv("QUINTA_UPDATE_REFERENCES");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

// Changed pixels in magenta over the reference darkened to a quarter, so a
// single wrong pixel stands out; where the sizes differ the picture is the
// larger size and everything outside the common part counts as changed.
inline util::RgbPicture DifferencePicture(const util::RgbPicture& want, const util::RgbPicture& got,
                                          long& changed) {
  util::RgbPicture d;
  d.width = std::max(want.width, got.width);
  d.height = std::max(want.height, got.height);
  d.rgb.assign(static_cast<size_t>(d.width) * d.height * 3, 0);
  changed = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      uint8_t* out = &d.rgb[(static_cast<size_t>(y) * d.width + x) * 3];
      const bool inWant = x < want.width && y < want.height;
      const bool inGot = x < got.width && y < got.height;
      const uint8_t* w =
          inWant ? &want.rgb[(static_cast<size_t>(y) * want.width + x) * 3] : nullptr;
      const uint8_t* g = inGot ? &got.rgb[(static_cast<size_t>(y) * got.width + x) * 3] : nullptr;
      if (w != nullptr && g != nullptr && std::equal(w, w + 3, g)) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(w[i] / 4);
      } else {
        ++changed;
        out[0] = 0xFF, out[1] = 0x00, out[2] = 0xFF;
      }
    }
  }
  return d;
}

// The PNG at `shot` against the reference picture `screen`.png.
inline void ExpectPictureMatchesReference(const std::filesystem::path& shot,
                                          const std::string& screen,
                                          const std::string& docsName = {}) {
  namespace fs = std::filesystem;
  const fs::path ref = ReferenceFolder() / (screen + ".png");
  const std::optional<util::RgbPicture> got = util::ReadPng(shot);
  ASSERT_TRUE(got.has_value()) << "screen " << screen << ": no picture at " << shot;
  const std::optional<util::RgbPicture> want = util::ReadPng(ref);
  const bool same = want.has_value() && want->width == got->width && want->height == got->height &&
                    want->rgb == got->rgb;
  if (UpdatingReferences()) {
    // Rewritten only when the pixels changed, so the files stay byte-stable.
    if (!same) fs::copy_file(shot, ref, fs::copy_options::overwrite_existing);
    if (!docsName.empty()) {
      const fs::path docs = fs::path(QUINTA_SOURCE_DIR) / "docs" / (docsName + ".png");
      const auto old = util::ReadPng(docs);
      if (!old || old->width != got->width || old->height != got->height || old->rgb != got->rgb)
        fs::copy_file(ref, docs, fs::copy_options::overwrite_existing);
    }
    return;
  }
  if (same) return;
  fs::create_directories(ReferenceFailureFolder());
  const fs::path actual = ReferenceFailureFolder() / (screen + ".actual.png");
  fs::copy_file(shot, actual, fs::copy_options::overwrite_existing);
  if (!want) {
    ADD_FAILURE() << "screen " << screen << ": no reference picture " << ref
                  << "\n  actual: " << actual
                  << "\n  (QUINTA_UPDATE_REFERENCES=1 makes it from this run)";
    return;
  }
  long changed = 0;
  const fs::path diff = ReferenceFailureFolder() / (screen + ".diff.png");
  EXPECT_TRUE(util::WritePng(diff, DifferencePicture(*want, *got, changed)));
  ADD_FAILURE() << "screen " << screen << ": " << changed << " pixels differ from " << ref << " ("
                << want->width << " x " << want->height << " wanted, " << got->width << " x "
                << got->height << " seen)\n  actual:     " << actual << "\n  difference: " << diff;
}

// A text dump (25 lines of 80) against the reference `screen`.txt.
inline void ExpectTextMatchesReference(const std::filesystem::path& dump,
                                       const std::string& screen) {
  namespace fs = std::filesystem;
  auto slurp = [](const fs::path& p) -> std::optional<std::string> {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const fs::path ref = ReferenceFolder() / (screen + ".txt");
  const auto got = slurp(dump);
  ASSERT_TRUE(got.has_value()) << "screen " << screen << ": no text dump at " << dump;
  const auto want = slurp(ref);
  if (UpdatingReferences()) {
    if (want != got) fs::copy_file(dump, ref, fs::copy_options::overwrite_existing);
    return;
  }
  if (want == got) return;
  fs::create_directories(ReferenceFailureFolder());
  const fs::path actual = ReferenceFailureFolder() / (screen + ".actual.txt");
  fs::copy_file(dump, actual, fs::copy_options::overwrite_existing);
  if (!want) {
    ADD_FAILURE() << "screen " << screen << ": no reference text " << ref
                  << "\n  actual: " << actual;
    return;
  }
  std::istringstream a(*want), b(*got);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << "screen " << screen << ": text differs from " << ref << " at line " << line
                << "\n  wanted: " << la << "\n  seen:   " << lb << "\n  actual: " << actual;
}

}  // namespace quinta::testing
