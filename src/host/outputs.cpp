/*
 * Turns the state of a machine into text or PNG bytes, and puts such bytes on disk. The text
 * functions build a UTF-8 string in memory and touch no file. The writers leave the file itself to
 * the utilities and pass their error text back through `error`. A screenshot comes in already
 * encoded, so all that is left to do here is to find a free name and create it.
 */
#include "host/outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "util/png.h"
#include "util/printable.h"
#include "util/safe_file.h"

namespace quinta::host {

std::string TextDump(const machine::Machine& m) {
  std::string out;
  for (const auto& row : m.TextRows()) {
    out += Cp437ToUtf8(row);
    out += '\n';
  }
  return out;
}

std::string FinalRows(const machine::Machine& m) {
  if (m.VideoMode() != machine::kModeText) return {};
  auto rows = m.TextRows();
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  std::string out;
  // Stays -1 on a blank screen, so the second loop does nothing and the result is empty. Blank
  // rows above the last written one are kept as bare newlines.
  int last = -1;
  for (int r = 0; r < 25; ++r) {
    for (char c : rows[r]) {
      if (!blank(c)) last = r;
    }
  }
  for (int r = 0; r <= last; ++r) {
    std::string& row = rows[r];
    while (!row.empty() && blank(row.back())) row.pop_back();
    out += Cp437ToUtf8(row);
    out += '\n';
  }
  return out;
}

std::string SoundLog(const std::vector<machine::SpeakerEvent>& log) {
  std::string out;
  for (const auto& e : log) {
    // Microseconds are cut, not rounded: 1999 becomes 1.
    out += std::to_string(e.us / 1000);
    out += e.on ? " on " + std::to_string(e.hz) + "\n" : std::string(" off\n");
  }
  return out;
}

bool PngBytes(const util::RgbPicture& picture, std::string& bytes, std::string* error) {
  bytes = util::EncodePng(picture.width, picture.height, picture.rgb.data(), picture.rgb.size());
  if (bytes.empty() && error != nullptr) *error = "the picture could not be encoded";
  return !bytes.empty();
}

bool WritePicture(const std::filesystem::path& path, const util::RgbPicture& picture,
                  std::string* error) {
  return util::WritePng(path, picture, error);
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view content,
                   std::string* error) {
  return util::WriteFileSafely(path, content, error);
}

bool WriteScreenshot(const std::filesystem::path& drive, std::string_view png,
                     std::filesystem::path& written, std::string* error) {
  util::Folder root, folder;
  if (!root.Open(drive, error, false, true) || !root.OpenSub("screenshots", folder, error)) {
    return false;
  }
  // The lowest free number wins: with 001 and 003 there, the file is 002. Three digits are a
  // minimum, so 1000 gives quinta-1000.png.
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "quinta-%03d.png", n);
    if (folder.Has(name)) continue;  // whatever it is, it stays
    // The name can appear after the test above, so the write itself must refuse to replace.
    if (!util::WriteFileIn(folder, name, png, error, util::Replace::No)) {
      // Taken meanwhile by another game: the next number.
      if (folder.Has(name)) continue;
      return false;
    }
    written = folder.path() / name;
    return true;
  }
  if (error != nullptr) *error = util::Printable(folder.path().string(), 200) + ": no free number";
  return false;
}

}  // namespace quinta::host
