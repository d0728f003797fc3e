#include "host/outputs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/png.h"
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

bool PngBytes(const std::filesystem::path& beside, const machine::Picture& picture,
              std::string& bytes, std::string* error) {
  std::string pattern = (beside / ".quinta-png-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    if (error != nullptr)
      *error = util::Printable(beside.string(), 200) + ": " + std::strerror(errno);
    return false;
  }
  const std::filesystem::path own = pattern, file = own / "picture.png";
  bool ok = WritePng(file, picture, error);
  if (ok) {
    util::ReadResult r = util::ReadFileSafely(file, size_t{64} << 20);
    ok = r.ok();
    if (ok) bytes = std::move(r.bytes);
    if (!ok && error != nullptr) *error = r.error;
  }
  std::error_code ec;
  std::filesystem::remove_all(own, ec);
  return ok;
}

bool WritePicture(const std::filesystem::path& path, const machine::Picture& picture,
                  std::string* error) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string png;
  return PngBytes(folder, picture, png, error) && util::WriteFileSafely(path, png, error);
}

bool WriteTextFile(const std::filesystem::path& path, std::string_view content,
                   std::string* error) {
  return util::WriteFileSafely(path, content, error);
}

}  // namespace quinta::host
