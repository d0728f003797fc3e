#include "util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "util/printable.h"

namespace quinta::util {

namespace fs = std::filesystem;

namespace {

std::string Named(const fs::path& p) {
  return Printable(p.string(), 200);
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const fs::path& p, const std::string& why) {
  if (error != nullptr) *error = Named(p) + ": " + why;
  return false;
}

bool FailErrno(std::string* error, const fs::path& p, int e) {
  return Fail(error, p, std::strerror(e));
}

// A bare name such as "board.png" has an empty parent, which stands for the current folder.
fs::path FolderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// A new file under a name of its own in `folder`, made exclusively, never
// through a link; -1 with errno on failure.
int UniqueFile(int folder, std::string& made, unsigned mode) {
  static std::minstd_rand next(static_cast<unsigned>(::getpid()) ^ std::random_device{}());
  for (int tries = 0; tries < 100; ++tries) {
    made = ".quinta-" + std::to_string(::getpid()) + "-" + std::to_string(next());
    const int fd =
        ::openat(folder, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so the rest is offered again until nothing is left.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Gives `made` the name `target` without ever replacing an entry there.
int RenameNoReplace(int folder, const std::string& made, const std::string& target) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (::renameat2(folder, made.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
#if defined(__EMSCRIPTEN__)
  // The page's file system has no hard links, and no other process: a name
  // free now stays free until the rename.
  struct stat st {};
  if (::fstatat(folder, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(folder, made.c_str(), folder, target.c_str());
#endif
  // Without renameat2 a hard link refuses an existing name just the same.
  if (::linkat(folder, made.c_str(), folder, target.c_str(), 0) != 0) return -1;
  ::unlinkat(folder, made.c_str(), 0);
  return 0;
}

bool CheckHandle(int fd, const fs::path& folder, std::string* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return FailErrno(error, folder, errno);
  if (!S_ISDIR(st.st_mode)) return Fail(error, folder, "is not a folder");
  if (st.st_uid != ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Fail(error, folder, "belongs to another user and others may write to it");
  }
  return true;
}

// Why the folder of a file would not open, said of the file.
std::string FolderWhy(const std::string& why) {
  const std::string tail = why.substr(why.rfind(": ") + 2);
  return tail == "is not a folder" ? "its folder is not a folder" : tail;
}

bool IsFolderNow(int at, const char* name) {
  struct stat st {};
  return ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// A folder that was not one as it was opened but is one now was swapped
// meanwhile: it is opened again, a few times.
int OpenFolderAt(int at, const char* name, bool followLink) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!followLink) flags |= O_NOFOLLOW;
  for (int tries = 0;; ++tries) {
    const int fd = ::openat(at, name, flags);
    if (fd >= 0 || errno != ENOTDIR || tries == 3) return fd;
    if (!IsFolderNow(at, name)) {
      errno = ENOTDIR;
      return -1;
    }
  }
}

// Why a folder did not open: a link (O_NOFOLLOW says ELOOP or ENOTDIR), no
// folder, or errno's reason. ELOOP is what the open itself saw: a look
// afterwards may find a folder that was swapped back meanwhile.
bool NotOpened(int at, const char* name, const fs::path& path, std::string* error) {
  const int e = errno;
  struct stat st {};
  if (e == ELOOP) return Fail(error, path, "is a link");
  if (e == ENOTDIR) {
    // One look decides: two could each see a different side of a swap.
    // The open saw an entry there: none now is a change too.
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return Fail(error, path, "changed while it was opened");
      return FailErrno(error, path, errno);
    }
    if (S_ISLNK(st.st_mode)) return Fail(error, path, "is a link");
    if (S_ISDIR(st.st_mode)) return Fail(error, path, "changed while it was opened");
    return Fail(error, path, "is not a folder");
  }
  return FailErrno(error, path, e);
}

}  // namespace

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

bool Folder::Open(const fs::path& path, std::string* error, bool followLink, bool trusted) {
  *this = Folder();
  const int fd = OpenFolderAt(AT_FDCWD, path.c_str(), followLink);
  if (fd < 0) return NotOpened(AT_FDCWD, path.c_str(), path, error);
  if (trusted && !CheckHandle(fd, path, error)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool Folder::Has(const std::string& name) const {
  struct stat st {};
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Folder::OpenSub(const std::string& name, Folder& sub, std::string* error) const {
  sub = Folder();
  const fs::path path = path_ / name;
  if (::mkdirat(fd_, name.c_str(), 0777) == 0) {
    // A new folder's name is on disk only once its parent is: else a power
    // cut could take the folder, and every file synced into it, away.
    if (::fsync(fd_) != 0) return FailErrno(error, path_, errno);
  } else if (errno != EEXIST) {
    return FailErrno(error, path, errno);
  }
  const int fd = OpenFolderAt(fd_, name.c_str(), false);
  if (fd < 0) return NotOpened(fd_, name.c_str(), path, error);
  if (!CheckHandle(fd, path, error)) {
    ::close(fd);
    return false;
  }
  sub.fd_ = fd;
  sub.path_ = path;
  return true;
}

bool WriteFileIn(const Folder& folder, const std::string& name, std::string_view bytes,
                 std::string* error, Replace replace, unsigned mode) {
  const fs::path target = folder.path() / name;
  const int dir = folder.fd();
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (replace == Replace::No) return Fail(error, target, "already exists");
    if (S_ISDIR(st.st_mode)) return Fail(error, target, "is a folder");
  }
  std::string made;
  const int fd = UniqueFile(dir, made, mode);
  if (fd < 0) return FailErrno(error, target, errno);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int e = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) {
    const int renamed = replace == Replace::Yes ? ::renameat(dir, made.c_str(), dir, name.c_str())
                                                : RenameNoReplace(dir, made, name);
    if (renamed != 0) {
      ok = false;
      e = errno;
    }
  }
  if (!ok) {
    ::unlinkat(dir, made.c_str(), 0);
    return e == EEXIST ? Fail(error, target, "already exists") : FailErrno(error, target, e);
  }
  ::fsync(dir);
  return true;
}

bool WriteFileSafely(const fs::path& target, std::string_view bytes, std::string* error,
                     Replace replace, unsigned mode) {
  // The folder as the user named it, links and all; the file in it never.
  std::string why;
  Folder folder;
  if (!folder.Open(FolderOf(target), &why, true, false)) {
    return Fail(error, target, FolderWhy(why));
  }
  return WriteFileIn(folder, target.filename().string(), bytes, error, replace, mode);
}

bool CheckWritable(const fs::path& target, std::string* error) {
  std::string why;
  Folder folder;
  if (!folder.Open(FolderOf(target), &why, true, false)) {
    return Fail(error, target, FolderWhy(why));
  }
  struct stat st {};
  const std::string name = target.filename().string();
  if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    return Fail(error, target, "is a folder");
  }
  std::string made;
  const int fd = UniqueFile(folder.fd(), made, 0600);
  if (fd < 0) return FailErrno(error, target, errno);
  ::close(fd);
  ::unlinkat(folder.fd(), made.c_str(), 0);
  return true;
}

bool CheckFolder(const fs::path& folder, std::string* error) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return FailErrno(error, folder, errno);
  if (S_ISLNK(st.st_mode)) return Fail(error, folder, "is a link");
  if (!S_ISDIR(st.st_mode)) return Fail(error, folder, "is not a folder");
  // Another user's folder passes with mode 0755 but not with 0775; one's own passes with either.
  if (st.st_uid != ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Fail(error, folder, "belongs to another user and others may write to it");
  }
  return true;
}

namespace {

// ReadFileSafely of `name` relative to the folder `at`, said as `path`.
ReadResult ReadAt(int at, const char* name, const fs::path& path, size_t limit, Links links) {
  ReadResult r;
  auto fail = [&](ReadStatus status, const std::string& why) {
    r.status = status;
    r.bytes.clear();
    r.error = Named(path) + ": " + why;
    return r;
  };
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = ::openat(at, name, flags);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return fail(ReadStatus::Missing, std::strerror(e));
    if (e == ELOOP) return fail(ReadStatus::NotRegular, "is a link");
    return fail(ReadStatus::Failed, std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadStatus::NotRegular,
                S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    ::close(fd);
    return fail(ReadStatus::TooLarge, "is larger than " + std::to_string(limit) + " bytes");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The size may change while it is read: never more than the limit.
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return fail(ReadStatus::Failed, std::strerror(e));
    }
    if (n == 0) break;
    if (r.bytes.size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      return fail(ReadStatus::TooLarge, "is larger than " + std::to_string(limit) + " bytes");
    }
    r.bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = ReadStatus::Ok;
  return r;
}

}  // namespace

ReadResult ReadFileSafely(const fs::path& path, size_t limit, Links links) {
  return ReadAt(AT_FDCWD, path.c_str(), path, limit, links);
}

ReadResult ReadFileIn(const Folder& folder, const std::string& name, size_t limit) {
  return ReadAt(folder.fd(), name.c_str(), folder.path() / name, limit, Links::Refuse);
}

}  // namespace quinta::util
