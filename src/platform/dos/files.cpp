// Opening, making, renaming and removing files on the drive, and their
// attributes. Only regular files are opened; nothing is ever written through
// a link or into a file that has other names, and a rename is on the disk
// when it returns.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "platform/dos/drive.h"
#include "platform/platform.h"
#include "util/printable.h"

namespace quinta::dos {

namespace fs = std::filesystem;
using namespace detail;
using platform::M;

namespace {

// A wait for another game's hold on a file is retried this often, and said
// on standard error this often.
constexpr auto kRetryEvery = std::chrono::milliseconds(10);
constexpr const char* kWaitingText = "waiting for another game to save its scores";

std::chrono::milliseconds NoticeEvery() {
#ifdef QUINTA_TEST_HOOKS
  // Test builds: the same notices sooner.
  if (const char* ms = std::getenv("QUINTA_WAIT_NOTICE_MS"); ms != nullptr && std::atol(ms) > 0)
    return std::chrono::milliseconds(std::atol(ms));
#endif
  return std::chrono::seconds(10);
}

// Host files that the program could not save in this run.
std::vector<std::string> notSaved;

void NotSaved(const fs::path& host) {
  const std::string p = Shown(host).string();
  if (std::find(notSaved.begin(), notSaved.end(), p) == notSaved.end()) notSaved.push_back(p);
}

// Host files whose read-only attribute the program lifted in this run.
std::set<std::string> lifted;

bool Lifted(const fs::path& p) {
  return lifted.count(p.string()) != 0;
}

// A host file the user may not write counts as read-only. Root writes
// everything, so for root the write bits alone decide.
bool HostReadOnly(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return ::access(p.c_str(), W_OK) != 0;
}

bool ReadOnlyInView(const fs::path& p) {
  return HostReadOnly(p) && !Lifted(p);
}

bool IsRegular(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a host file that is regular (a FIFO would block, a device never
// end); -errno on failure.
int OpenRegular(const fs::path& p, int flags) {
  if (!IsRegular(p)) return -EACCES;
  const int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -EACCES;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The one file written through a link is a shared high-score table: only to
// a regular file that the player owns and that reads as a table (its size,
// and a name length of at most 15 in every entry). Anything else at the far
// end of a planted link stays as it is.
constexpr size_t kTableBytes = 360, kEntryBytes = 18, kMaxNameLength = 15;

bool IsLink(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FitToWriteThrough(const fs::path& link) {
  const int fd = ::open(link.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  uint8_t bytes[kTableBytes + 1];
  const bool fit = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                   static_cast<size_t>(st.st_size) == kTableBytes &&
                   ::pread(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(kTableBytes);
  ::close(fd);
  if (!fit) return false;
  for (size_t at = 0; at < kTableBytes; at += kEntryBytes) {
    if (bytes[at] > kMaxNameLength) return false;
  }
  return true;
}

// A link that may not be written through counts as read-only.
bool UnfitLink(const fs::path& p) {
  return IsLink(p) && !FitToWriteThrough(p);
}

// A mode set on the entry at `p` itself, and only on a regular file: never
// on what a link leads to, nor on a device or FIFO planted there; an errno.
int ChmodNoFollow(const fs::path& p, mode_t mode) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 && errno == EACCES) {
    // A file its owner may not read: set on the entry itself, never followed.
    if (::lstat(p.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return EACCES;
    return ::fchmodat(AT_FDCWD, p.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }
  if (fd < 0) return errno == ELOOP ? EACCES : errno;
  int e = 0;
  if (::fstat(fd, &st) != 0) {
    e = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    e = EACCES;  // a file with other names keeps its mode under them too
  } else if (::fchmod(fd, mode) != 0) {
    e = errno;
  }
  ::close(fd);
  return e;
}

bool SameFile(int fd, const fs::path& p) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(p.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The sharing mode as an advisory lock that every game respects. A save
// renames a new file over the name, so the lock is taken on the file that
// the name holds once the wait is over. The wait never goes on without the
// lock, which would lose the other game's entry: it ends when the hold does,
// or gives up after the machine's lockWaitMs with the file not saved (DOS's
// sharing violation). It yields to the host at every retry, as polling
// does, so a window keeps drawing and may be closed (the run then ends with
// the file untouched and not saved).
uint16_t Lock(int& fd, const fs::path& p, int flags) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto noticeAt = started + NoticeEvery();
  const uint64_t giveUpMs = M().config().lockWaitMs;
  struct Shown {
    ~Shown() {
      if (platform::Bound()) M().SetWaitingFor(nullptr);
    }
  } shown;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (SameFile(fd, p)) return 0;
      ::close(fd);
      fd = OpenRegular(p, flags);
      if (fd < 0) return FromErrno(-fd);
      continue;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return 0;  // no locks here: go on without
    M().SetWaitingFor(kWaitingText);
    if (giveUpMs > 0 && Clock::now() >= started + std::chrono::milliseconds(giveUpMs)) {
      std::fprintf(stderr, "quinta: %s (drive C: is %s), given up after %llu ms\n", kWaitingText,
                   util::Printable(M().config().drive.string(), 200).c_str(),
                   static_cast<unsigned long long>(giveUpMs));
      ::close(fd);
      fd = -1;
      NotSaved(p);
      return kErrorSharing;
    }
    if (Clock::now() >= noticeAt) {
      noticeAt += NoticeEvery();
      std::fprintf(stderr, "quinta: %s (drive C: is %s), still waiting\n", kWaitingText,
                   util::Printable(M().config().drive.string(), 200).c_str());
    }
    const auto step = Clock::now() + kRetryEvery;
    try {
      // The wait takes machine time as the wall clock does: a window paces
      // it, pumping its events; headless, the sleep below does.
      M().Advance(static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(kRetryEvery).count()));
      M().LookAt(machine::Look::Clock);
    } catch (...) {  // the window closed, Ctrl-Break
      ::close(fd);
      fd = -1;
      NotSaved(p);
      throw;
    }
    std::this_thread::sleep_until(step);
  }
}

// A new file under a name of its own in `folder`, made exclusively.
int UniqueFile(const fs::path& folder, fs::path& made) {
  static std::minstd_rand next(static_cast<unsigned>(::getpid()) ^ std::random_device{}());
  for (int tries = 0; tries < 100; ++tries) {
    made = folder / (".quinta-" + std::to_string(::getpid()) + "-" + std::to_string(next()));
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A fresh regular file in place of the entry at `p` (a link, a FIFO, a file
// with other names...), which is left untouched wherever it leads.
int ReplaceEntry(const fs::path& p, const struct stat& old) {
  fs::path made;
  const int fd = UniqueFile(p.parent_path(), made);
  if (fd < 0) return -errno;
  if (S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  if (::rename(made.c_str(), p.c_str()) != 0) {
    const int e = errno;
    ::unlink(made.c_str());
    ::close(fd);
    return -e;
  }
  return fd;
}

uint16_t NewHandle(int fd, bool canRead, bool canWrite, uint16_t& handle) {
  const auto h = FreeHandle();
  if (!h) {
    ::close(fd);
    return 4;
  }
  handles[*h] = Handle{true, fd, Device::None, canRead, canWrite};
  handle = *h;
  return 0;
}

uint16_t OpenFile(std::string_view path, uint8_t mode, bool create, uint16_t& handle) {
  Charge();
  const uint8_t access = mode & 0x07;
  const uint8_t sharing = mode & 0x70;
  if (access > kAccessReadWrite) return 12;
  bool fromData = false;
  const Resolved r = create ? Resolve(path) : ResolveForReading(path, fromData);
  if (r.error != 0) return r.error;
  if (r.device != Device::None) return OpenDevice(r.device, access, handle);
  int fd = -1;
  bool canWrite = false;
  if (!r.exists) {
    struct stat st {};
    if (!create) return 2;
    if (::lstat(r.host.c_str(), &st) == 0) return 5;  // a link that leads nowhere
    BeforeChange();
    fd = ::open(r.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return FromErrno(errno);
    canWrite = fd >= 0;
  }
  if (fd < 0) {  // an existing file, or one that another made meanwhile
    if (IsDir(r.host)) return 5;
    const bool readOnly = fromData || ReadOnlyInView(r.host) || UnfitLink(r.host);
    if (readOnly && access == kAccessWrite) return 5;
    const bool write = !readOnly && access != kAccessRead;
    const int wanted = write ? (access == kAccessWrite ? O_WRONLY : O_RDWR) : O_RDONLY;
    fd = OpenRegular(r.host, wanted);
    canWrite = write && fd >= 0;
    // A lifted read-only file that the host still refuses opens for reading.
    if (fd == -EACCES && write && access == kAccessReadWrite && IsRegular(r.host)) {
      fd = OpenRegular(r.host, O_RDONLY);
    }
    if (fd < 0) return FromErrno(-fd);
  }
  if (sharing == kDenyAll || sharing == kDenyWrite) {
    const int flags = canWrite ? (access == kAccessWrite ? O_WRONLY : O_RDWR) : O_RDONLY;
    if (const uint16_t e = Lock(fd, r.host, flags); e != 0) return e;
  }
  return NewHandle(fd, access != kAccessWrite, canWrite && access != kAccessRead, handle);
}

}  // namespace

namespace detail {
void ForgetLiftedAttributes() {
  lifted.clear();
  notSaved.clear();
}
}  // namespace detail

void NoteNotSaved(std::string_view path) {
  const Resolved r = Resolve(path);
  NotSaved(r.error == 0 ? r.host : fs::path(std::string(path)));
}

const std::vector<std::string>& FilesNotSaved() {
  return notSaved;
}

bool WritableInPlace(uint16_t handle) {
  const Handle* h = Get(handle);
  struct stat st {};
  return h != nullptr && h->fd >= 0 && h->canWrite && ::fstat(h->fd, &st) == 0 &&
         S_ISREG(st.st_mode) && st.st_nlink == 1;
}

uint16_t Create(std::string_view path, uint16_t attributes, uint16_t& handle) {
  Charge();
  BeforeChange();
  const Resolved r = Resolve(path);
  if (r.error != 0) return r.error;
  if (r.device != Device::None) return OpenDevice(r.device, kAccessReadWrite, handle);
  if (attributes & kAttrDirectory) return 5;
  if (IsDir(r.host) || ReadOnlyInView(r.host)) return 5;
  if (!FreeHandle()) return 4;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 3; ++tries) {
    struct stat st {};
    if (::lstat(r.host.c_str(), &st) != 0) {
      fd = ::open(r.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return FromErrno(errno);
      continue;
    }
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
      // Emptied where it lies: it keeps its owner, and a folder that takes no
      // new file still lets it be written.
      fd = ::open(r.host.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) continue;
      if (errno != EACCES && errno != EPERM) return FromErrno(errno);
    }
    fd = ReplaceEntry(r.host, st);
    if (fd < 0) return FromErrno(-fd);
  }
  if (fd < 0) return 5;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  lifted.erase(r.host.string());
  // The handle stays writable even when the new file is made read-only.
  if (attributes & kAttrReadOnly) ::fchmod(fd, 0444);
  return NewHandle(fd, true, true, handle);
}

uint16_t Open(std::string_view path, uint8_t access, uint16_t& handle) {
  return OpenFile(path, access, false, handle);
}

uint16_t OpenOrCreate(std::string_view path, uint8_t access, uint16_t& handle) {
  return OpenFile(path, access, true, handle);
}

uint16_t Commit(uint16_t handle) {
  Charge();
  Handle* h = Get(handle);
  if (h == nullptr) return 6;
  if (h->fd >= 0 && h->canWrite && ::fsync(h->fd) != 0) return FromErrno(errno);
  return 0;
}

uint16_t Delete(std::string_view path) {
  Charge();
  BeforeChange();
  const Resolved r = Resolve(path);
  if (r.error != 0) return r.error;
  if (r.device != Device::None) return 5;
  struct stat st {};
  if (::lstat(r.host.c_str(), &st) != 0) return 2;
  if (IsDir(r.host) || ReadOnlyInView(r.host)) return 5;
  if (::unlink(r.host.c_str()) != 0) return FromErrno(errno);
  lifted.erase(r.host.string());
  return 0;
}

uint16_t Rename(std::string_view from, std::string_view to) {
  Charge();
  BeforeChange();
  const Resolved a = Resolve(from);
  if (a.error != 0) return a.error;
  if (a.device != Device::None) return 5;
  if (!a.exists) return 2;
  const Resolved b = Resolve(to);
  if (b.error != 0) return b.error;
  if (b.device != Device::None) return 5;
  fs::path target = b.host;
  struct stat link {};
  if (::lstat(b.host.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // The table the link leads to is replaced, and the link stays.
    std::error_code ec;
    target = fs::canonical(b.host, ec);
    if (ec || !FitToWriteThrough(b.host)) return 5;
  }
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    std::error_code ec;
    if (fs::equivalent(a.host, target, ec)) {
      // Same file under another case: take the spelling given.
      target = b.host.parent_path() / std::string(to.substr(to.find_last_of("\\/:") + 1));
    } else if (IsDir(target) || IsDir(a.host) || ReadOnlyInView(target)) {
      return 5;
    } else if (S_ISREG(old.st_mode)) {
      // The new table keeps the old one's owner (where the user may give
      // it) and mode.
      if (::lchown(a.host.c_str(), old.st_uid, old.st_gid) != 0 &&
          ::lchown(a.host.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // another's file: the new one stays the saver's
      }
      ChmodNoFollow(a.host, old.st_mode & 07777);
    }
  }
  if (::rename(a.host.c_str(), target.c_str()) != 0) {
    return errno == EXDEV ? kErrorNotSameDevice : FromErrno(errno);
  }
  lifted.erase(a.host.string());
  lifted.erase(target.string());
  SyncFolder(target.parent_path());
  return 0;
}

uint16_t GetAttributes(std::string_view path, uint16_t& attributes) {
  Charge();
  bool fromData = false;
  const Resolved r = ResolveForReading(path, fromData);
  if (r.error != 0) return r.error;
  if (r.device != Device::None) {
    attributes = 0;
    return 0;
  }
  if (!r.exists) return 2;
  if (IsDir(r.host)) {
    attributes = kAttrDirectory;
    return 0;
  }
  attributes = kAttrArchive;
  if (fromData || ReadOnlyInView(r.host) || UnfitLink(r.host)) attributes |= kAttrReadOnly;
  return 0;
}

uint16_t SetAttributes(std::string_view path, uint16_t attributes) {
  Charge();
  const Resolved r = Resolve(path);
  if (r.error != 0) return r.error;
  if (r.device != Device::None) return 5;
  if (!r.exists) return 2;
  if (IsDir(r.host) || (attributes & (kAttrDirectory | 0x08))) return 5;
  if (IsLink(r.host)) {
    // A link's target is never changed: what it shows already stands.
    const bool shown = UnfitLink(r.host) || HostReadOnly(r.host);
    return shown == ((attributes & kAttrReadOnly) != 0) ? 0 : 5;
  }
  const bool hostReadOnly = HostReadOnly(r.host);
  if ((attributes & kAttrReadOnly) == 0) {
    if (hostReadOnly) lifted.insert(r.host.string());
    return 0;
  }
  // Put back where it was only lifted; made read-only on the host otherwise.
  if (lifted.erase(r.host.string()) != 0 || hostReadOnly) return 0;
  struct stat st {};
  if (::lstat(r.host.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return 5;
  BeforeChange();
  const mode_t mode = st.st_mode & 07777 & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  if (const int e = ChmodNoFollow(r.host, mode); e != 0) return FromErrno(e);
  return 0;
}

}  // namespace quinta::dos
