// What the DOS services share inside the platform: the handle table, the
// mapping of DOS paths onto the drive folder, and the cost of a call.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace quinta::dos::detail {

enum class Device : uint8_t { None, Console, Printer, Null };

struct Handle {
  bool open = false;
  int fd = -1;
  Device device = Device::None;
  bool canRead = false;
  bool canWrite = false;
};

extern std::array<Handle, kMaxHandles> handles;
extern std::vector<std::string> cwd;  // components as the host spells them

char Upper(char c);
bool SameName(std::string_view a, std::string_view b);

struct Resolved {
  uint16_t error = 0;
  std::filesystem::path host;  // host path of the target (may not exist)
  bool exists = false;
  std::vector<std::string> parts;  // components from the root, host spelling
  Device device = Device::None;
};

// Opens the drive's folder for the run: every path then goes through that
// handle, so the folder renamed away and replaced by a link mid-run changes
// nothing (where the host has /proc/self/fd; by path elsewhere).
void HoldDrive();
// A host path as the user named the drive, for messages.
std::filesystem::path Shown(const std::filesystem::path& host);

// Maps a DOS path on drive C: to the host. Names after the last existing
// folder keep the spelling given; `..` never climbs above the root.
Resolved Resolve(std::string_view path);
// As Resolve, but a file missing from the root of the drive is looked for in
// the machine's data folders too; such a file is never written.
Resolved ResolveForReading(std::string_view path, bool& readOnly);
bool IsDir(const std::filesystem::path& p);

// A host path on the held drive as its descriptor and the path from it (for
// the *at calls: the same file, without a walk through /proc each time);
// any other path, or the held folder itself when a look does not follow
// links, as the path from the working folder.
struct HostAt {
  int fd = -1;
  std::string rel;
};
HostAt At(const std::filesystem::path& host, bool follow);
// stat (or lstat) of a host path through At.
bool HostStat(const std::filesystem::path& host, struct stat& st, bool follow);

void Charge(size_t bytes = 0);
// Test builds: the kill and slow-down points before each change to the disk.
void BeforeChange();
uint16_t FromErrno(int e);
std::optional<uint16_t> FreeHandle();
Handle* Get(uint16_t h);
uint16_t OpenDevice(Device d, uint8_t access, uint16_t& handle);
void CloseHost(Handle& h);
// Forgets the read-only attributes lifted, and the files not saved, in this
// run (a new machine).
void ForgetLiftedAttributes();

}  // namespace quinta::dos::detail
