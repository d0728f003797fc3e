#include <dirent.h>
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
  // Only a to z change; other bytes, accented letters among them, compare exactly.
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
  // The part before the first dot decides, so CON.TXT is the console as well.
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
  // A name of dots alone is refused; Resolve handles "." and ".." before it asks.
  return name.find_first_not_of('.') != std::string_view::npos;
}

int driveFd = -1;
fs::path driveRoot;  // the held folder's path, or the drive's own

const fs::path& DriveRoot() {
  if (driveRoot.empty()) driveRoot = M().config().drive;
  return driveRoot;
}

// Several host spellings of one name: a stable choice; an exact match wins.
void Consider(std::string_view entry, std::string_view name, std::optional<std::string>& found,
              bool& exact) {
  if (entry == name) {
    found = std::string(entry);
    exact = true;
  } else if (SameName(entry, name) && (!found || entry < *found)) {
    found = std::string(entry);
  }
}

// Every entry of `dir` to `each`, until it returns true; false when `dir` is
// no folder that can be listed.
template <class Each>
bool ForEachEntry(const fs::path& dir, Each&& each) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The folder read straight from the kernel, through the held drive where
  // it is on it: each look is a few calls, not a walk through /proc and the
  // library's checks.
  const HostAt at = At(dir, true);
  const int fd = ::openat(at.fd, at.rel.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char buffer[16384];
  bool done = false;
  while (!done) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t off = 0; off < n && !done;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + off);
      off += e->d_reclen;
      const std::string_view entry(e->d_name);
      if (entry != "." && entry != "..") done = each(entry);
    }
  }
  ::close(fd);
  return true;
#else
  if (!IsDir(dir)) return false;
  std::error_code ec;
  // Stepped with an error code: a folder that cannot be listed is no crash.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (each(it->path().filename().string())) break;
  }
  return true;
#endif
}

// The entry of `dir` whose name matches `name` without regard to case; an
// exact match wins. `isDir`, when given, says whether `dir` is a folder.
std::optional<std::string> FindEntry(const fs::path& dir, std::string_view name,
                                     bool* isDir = nullptr) {
  std::optional<std::string> found;
  bool exact = false;
  const bool listed = ForEachEntry(dir, [&](std::string_view entry) {
    Consider(entry, name, found, exact);
    return exact;
  });
  if (isDir) *isDir = listed || IsDir(dir);
  return found;
}

// The data folders' entries, listed once a run: they are the installed
// pictures, read only, so that a file the drive lacks is looked for in them
// without a call for each folder (a missing folder lists nothing). One that
// may be searched but not listed is looked into by the name as given.
struct DataFolder {
  fs::path path;
  bool listed = false;
  std::vector<std::string> entries;
};
std::vector<DataFolder> dataFolders;
bool dataFoldersListed = false;

const std::vector<DataFolder>& DataFolders() {
  if (!dataFoldersListed) {
    dataFolders.clear();
    for (const fs::path& folder : M().config().dataFolders) {
      DataFolder& d = dataFolders.emplace_back();
      d.path = folder;
      d.listed = ForEachEntry(folder, [&d](std::string_view entry) {
        d.entries.emplace_back(entry);
        return false;
      });
      d.listed = d.listed || !IsDir(folder);
    }
    dataFoldersListed = true;
  }
  return dataFolders;
}

}  // namespace

HostAt At(const fs::path& host, bool follow) {
  const fs::path& root = DriveRoot();
  if (driveFd < 0) return {AT_FDCWD, host.string()};
  const std::string& r = root.native();
  const std::string& h = host.native();
  if (h.size() < r.size() || h.compare(0, r.size(), r) != 0) return {AT_FDCWD, h};
  if (h.size() > r.size() && h[r.size()] != '/') return {AT_FDCWD, h};
  size_t from = r.size();
  while (from < h.size() && h[from] == '/') ++from;
  // The held folder itself: its own /proc entry is a link, so only a look
  // that follows it may take the descriptor.
  if (from == h.size()) return follow ? HostAt{driveFd, "."} : HostAt{AT_FDCWD, h};
  return {driveFd, h.substr(from)};
}

bool HostStat(const fs::path& host, struct stat& st, bool follow) {
  const HostAt at = At(host, follow);
  return ::fstatat(at.fd, at.rel.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

void HoldDrive() {
  if (driveFd >= 0) ::close(driveFd);
  driveFd = -1;
  dataFoldersListed = false;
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
    bool isDir = false;
    auto found = FindEntry(dir, n, &isDir);
    if (!isDir) {
      r.error = 3;
      return r;
    }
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
  struct stat st {};
  r.exists = HostStat(r.host, st, true);
  if (!r.exists && !IsDir(r.host.parent_path())) r.error = 3;
  return r;
}

Resolved ResolveForReading(std::string_view path, bool& readOnly) {
  Resolved r = Resolve(path);
  readOnly = false;
  if (r.error != 0 || r.exists || r.device != Device::None || r.parts.size() != 1) return r;
  const std::string& name = r.parts.front();
  for (const DataFolder& folder : DataFolders()) {
    std::optional<std::string> found;
    if (!folder.listed) {
      found = name;  // looked into by the name as given
    } else {
      bool exact = false;
      for (const std::string& entry : folder.entries) {
        Consider(entry, name, found, exact);
        if (exact) break;
      }
    }
    struct stat st {};
    if (found && HostStat(folder.path / *found, st, true) && S_ISREG(st.st_mode)) {
      r.host = folder.path / *found;
      r.exists = true;
      readOnly = true;
      return r;
    }
  }
  return r;
}

bool IsDir(const fs::path& p) {
  struct stat st {};
  return HostStat(p, st, true) && S_ISDIR(st.st_mode);
}

}  // namespace quinta::dos::detail
