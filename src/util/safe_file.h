// The one way files are written and outside files are read, by the platform,
// the hosts and the solver. A write never goes through a link or into a FIFO
// or a device planted at its name, and a reader never blocks on a FIFO nor
// reads a device without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quinta::util {

enum class Replace {
  Yes,  // the new file takes the name, whatever entry held it (the entry is left untouched)
  No,   // the write fails when the name holds any entry at all
};

// A folder opened once, never through a link at its own name: files in it
// are made, renamed and looked at relative to the handle, so that the folder
// swapped for a link afterwards changes nothing.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // links: whether a link at the folder's own name is followed (a folder
  // the user named); `trusted`: CheckFolder's checks, on the handle.
  bool Open(const std::filesystem::path& path, std::string* error, bool followLink, bool trusted);
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Whether an entry of any kind has `name` in the folder.
  bool Has(const std::string& name) const;
  // Makes the folder `name` in this one (an existing one will do; a new one
  // is synced into this one) and opens it as Open does.
  bool OpenSub(const std::string& name, Folder& sub, std::string* error) const;

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// WriteFileSafely, into a folder held open: `name` is a name in it.
bool WriteFileIn(const Folder& folder, const std::string& name, std::string_view bytes,
                 std::string* error = nullptr, Replace replace = Replace::Yes,
                 unsigned mode = 0666);

// Writes `bytes` to a uniquely named file made with O_CREAT|O_EXCL|O_NOFOLLOW
// in the target's folder, flushes it to the disk and renames it to `target`,
// then syncs the folder; all of it relative to the folder, opened once. The temporary file is
// removed on every failure. False, with a message naming the file and why, when it cannot be done.
bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes,
                     std::string* error = nullptr, Replace replace = Replace::Yes,
                     unsigned mode = 0666);

// Whether `target` can be written as WriteFileSafely would: its folder exists
// and takes a new file, and the name holds nothing, or an entry that is not a
// folder. Leaves nothing behind. For checking outputs before a run.
bool CheckWritable(const std::filesystem::path& target, std::string* error = nullptr);

// Whether `folder` is fit to take files made by name (screenshots): a folder
// that is not a link, and not one that another user owns while others may
// write into it, where anyone could plant an entry.
bool CheckFolder(const std::filesystem::path& folder, std::string* error = nullptr);

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::string bytes;  // the whole file when Ok
  std::string error;  // names the file and why, when not Ok
  bool ok() const { return status == ReadStatus::Ok; }
};

enum class Links { Refuse, Follow };

// Reads a regular file of at most `limit` bytes: opened with O_NONBLOCK (and
// O_NOFOLLOW unless links are expected), checked with fstat, read to its end.
ReadResult ReadFileSafely(const std::filesystem::path& path, size_t limit,
                          Links links = Links::Refuse);
// The same of the file `name` in a folder held open, never through a link.
ReadResult ReadFileIn(const Folder& folder, const std::string& name, size_t limit);

}  // namespace quinta::util
