#include "host/outputs.h"

#include <cerrno>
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

}  // namespace quinta::host
