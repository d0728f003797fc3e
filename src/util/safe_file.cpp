/*
 * Replaces files whole and reads them within a size limit. WriteFileSafely fills a temporary file
 * in the target's folder, syncs it, renames it over the target and syncs the folder, so a reader
 * finds the old content or the new, never a part. ReadFileSafely opens first and then checks the
 * open descriptor. CheckWritable and CheckFolder test a place without touching the target, and
 * failures are worded through Named.
 */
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
int UniqueFile(const fs::path& folder, fs::path& made, unsigned mode) {
  static std::minstd_rand next(static_cast<unsigned>(::getpid()) ^ std::random_device{}());
  for (int tries = 0; tries < 100; ++tries) {
    made = folder / (".quinta-" + std::to_string(::getpid()) + "-" + std::to_string(next()));
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    // Only a name already taken is worth another try; any other error returns at once with errno
    // from open.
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

// Makes the rename itself last through a crash. Errors are ignored, as the file already has its
// name.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Gives `made` the name `target` without ever replacing an entry there.
int RenameNoReplace(const fs::path& made, const fs::path& target) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // These two mean that the kernel or file system lacks the call or the flag; anything else, such
  // as an existing target, is the real answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // Without renameat2 a hard link refuses an existing name just the same.
  if (::link(made.c_str(), target.c_str()) != 0) return -1;
  ::unlink(made.c_str());
  return 0;
}

}  // namespace

bool WriteFileSafely(const fs::path& target, std::string_view bytes, std::string* error,
                     Replace replace, unsigned mode) {
  const fs::path folder = FolderOf(target);
  struct stat st {};
  // lstat looks at a link itself, not at what it points to. For Replace::No this is only an early
  // answer; RenameNoReplace decides if the target appears later.
  if (::lstat(target.c_str(), &st) == 0) {
    if (replace == Replace::No) return Fail(error, target, "already exists");
    if (S_ISDIR(st.st_mode)) return Fail(error, target, "is a folder");
  }
  fs::path made;
  const int fd = UniqueFile(folder, made, mode);
  if (fd < 0) return FailErrno(error, target, errno);
  // Synced before the rename, or a crash could leave the new name on incomplete data.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int e = ok ? 0 : errno;
  // close can report a late write error; an earlier error keeps its own errno.
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) {
    const int renamed = replace == Replace::Yes ? ::rename(made.c_str(), target.c_str())
                                                : RenameNoReplace(made, target);
    if (renamed != 0) {
      ok = false;
      e = errno;
    }
  }
  // The error was saved in e because unlink may change errno.
  if (!ok) {
    ::unlink(made.c_str());
    return e == EEXIST ? Fail(error, target, "already exists") : FailErrno(error, target, e);
  }
  SyncFolder(folder);
  return true;
}

// Makes and removes a real temporary file, which also brings out a read-only file system or a lack
// of rights. A target that does not exist yet is fine.
bool CheckWritable(const fs::path& target, std::string* error) {
  const fs::path folder = FolderOf(target);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return FailErrno(error, target, errno);
  if (!S_ISDIR(st.st_mode)) return Fail(error, target, "its folder is not a folder");
  if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Fail(error, target, "is a folder");
  }
  fs::path made;
  const int fd = UniqueFile(folder, made, 0600);
  if (fd < 0) return FailErrno(error, target, errno);
  ::close(fd);
  ::unlink(made.c_str());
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

ReadResult ReadFileSafely(const fs::path& path, size_t limit, Links links) {
  ReadResult r;
  // Clears what was read so far, so a failure never returns part of a file.
  auto fail = [&](ReadStatus status, const std::string& why) {
    r.status = status;
    r.bytes.clear();
    r.error = Named(path) + ": " + why;
    return r;
  };
  // O_NONBLOCK keeps open from waiting on a pipe that has no writer; it is cleared again once the
  // file is known to be regular.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return fail(ReadStatus::Missing, std::strerror(e));
    if (e == ELOOP) return fail(ReadStatus::NotRegular, "is a link");
    return fail(ReadStatus::Failed, std::strerror(e));
  }
  struct stat st {};
  // Checked on the descriptor, so the file examined is the one read even if the path changes
  // meanwhile.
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
    // A file of exactly limit bytes still passes.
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

}  // namespace quinta::util
