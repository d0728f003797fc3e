#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>

#include "machine/machine.h"
#include "platform/dos/drive.h"
#include "platform/platform.h"

namespace quinta::dos::detail {

namespace fs = std::filesystem;
using platform::M;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

namespace {

// The device a name stands for, in any folder and with any extension.
Device DeviceOf(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  if (SameName(base, "CON")) return Device::Console;
  if (SameName(base, "PRN") || SameName(base, "LPT1")) return Device::Printer;
  if (SameName(base, "NUL") || SameName(base, "AUX")) return Device::Null;
  return Device::None;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == '*' || c == '?' || c == ':' || c == '<' || c == '>' || c == '|' ||
        c == '"' || c == '/') {
      return false;
    }
  }
  return name.find_first_not_of('.') != std::string_view::npos;
}

// The entry of `dir` whose name matches `name` without regard to case; an
// exact match wins.
std::optional<std::string> FindEntry(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  std::optional<std::string> found;
  // Stepped with an error code: a folder that cannot be listed is no crash.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n == name) return n;
    // Several host spellings of one name: a stable choice.
    if (SameName(n, name) && (!found || n < *found)) found = std::move(n);
  }
  return found;
}

int driveFd = -1;
fs::path driveRoot;  // the held folder's path, or the drive's own

const fs::path& DriveRoot() {
  if (driveRoot.empty()) driveRoot = M().config().drive;
  return driveRoot;
}

}  // namespace

void HoldDrive() {
  if (driveFd >= 0) ::close(driveFd);
  driveFd = -1;
  driveRoot = M().config().drive;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  driveFd = ::open(driveRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (driveFd < 0) return;
  const fs::path held = "/proc/self/fd/" + std::to_string(driveFd);
  std::error_code ec;
  if (fs::is_directory(held, ec)) {
    driveRoot = held;
  } else {
    ::close(driveFd);
    driveFd = -1;
  }
#endif
}

fs::path Shown(const fs::path& host) {
  const std::string root = DriveRoot().string(), h = host.string();
  if (h.compare(0, root.size(), root) != 0) return host;
  return fs::path(M().config().drive.string() + h.substr(root.size()));
}

Resolved Resolve(std::string_view path) {
  Resolved r;
  if (path.size() >= 2 && path[1] == ':') {
    if (Upper(path[0]) != 'C') {
      r.error = 3;
      return r;
    }
    path.remove_prefix(2);
  }
  std::vector<std::string_view> names;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) names.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<std::string> parts = absolute ? std::vector<std::string>{} : cwd;
  const fs::path& root = DriveRoot();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view n = names[i];
    const bool last = i + 1 == names.size();
    if (n == ".") continue;
    if (n == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!ValidName(n)) {
      r.error = last ? 2 : 3;
      return r;
    }
    if (last && DeviceOf(n) != Device::None) {
      r.device = DeviceOf(n);
      return r;
    }
    fs::path dir = root;
    for (const auto& p : parts) dir /= p;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      r.error = 3;
      return r;
    }
    auto found = FindEntry(dir, n);
    if (!found) {
      if (!last) {
        r.error = 3;
        return r;
      }
      parts.emplace_back(n);
      r.parts = parts;
      r.host = dir / std::string(n);
      r.exists = false;
      return r;
    }
    parts.push_back(*found);
  }
  r.parts = parts;
  r.host = root;
  for (const auto& p : parts) r.host /= p;
  std::error_code ec;
  r.exists = fs::exists(r.host, ec);
  if (!r.exists && !fs::is_directory(r.host.parent_path(), ec)) r.error = 3;
  return r;
}

Resolved ResolveForReading(std::string_view path, bool& readOnly) {
  Resolved r = Resolve(path);
  readOnly = false;
  if (r.error != 0 || r.exists || r.device != Device::None || r.parts.size() != 1) return r;
  for (const auto& folder : M().config().dataFolders) {
    if (auto found = FindEntry(folder, r.parts.front())) {
      std::error_code ec;
      if (fs::is_regular_file(folder / *found, ec)) {
        r.host = folder / *found;
        r.exists = true;
        readOnly = true;
        return r;
      }
    }
  }
  return r;
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace quinta::dos::detail
