// DOS path resolution of any names against a small drive: names from
// setting files, the start directory and the program's own paths. Whatever
// the name, nothing is made or changed outside the drive folder, and no
// call waits on a FIFO or reads a device.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "library/files.h"
#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  if (size > 600) return 0;
  fuzz::Scratch s;
  namespace fs = std::filesystem;
  const fs::path d = s.drive();
  fs::create_directories(d / "Games" / "Sub");
  s.Put("Games/X.1FO", reinterpret_cast<const uint8_t*>("EGA\r\n"), 5);
  ::mkfifo((d / "FIFO.1FO").c_str(), 0644);
  // A link out of the drive, to a file of this run's own beside it.
  const fs::path outside = s.outer() / "OUTSIDE.1FO";
  const std::string outsideBytes = "VGA\r\n";
  {
    std::FILE* f = std::fopen(outside.c_str(), "wb");
    if (f == nullptr) __builtin_trap();
    std::fwrite(outsideBytes.data(), 1, outsideBytes.size(), f);
    std::fclose(f);
    ::chmod(outside.c_str(), 0644);
  }
  fs::create_symlink(outside, d / "ZERO.1FO");
  fs::create_symlink("LOOP.1FO", d / "LOOP.1FO");
  // Up to three names, split at NUL bytes: a start directory, a setting and a
  // path for the file calls.
  std::vector<std::string> names(3);
  size_t n = 0;
  for (size_t i = 0; i < size && n < names.size(); ++i) {
    if (data[i] == 0) {
      ++n;
    } else {
      names[n] += static_cast<char>(data[i]);
    }
  }
  fuzz::Guarded([&] {
    dos::ChangeDir(names[0]);
    library::TakeStartDirectory();
    const library::ShortText value = library::ReadSetting(library::ShortText(names[1]), "DEFAULT");
    if (value.size() > library::ShortText::kCapacity) __builtin_trap();
    uint16_t h = 0, attributes = 0, got = 0;
    uint8_t buffer[16];
    if (dos::Open(names[2], dos::kAccessRead, h) == 0) {
      dos::Read(h, buffer, got);
      dos::Close(h);
    }
    dos::GetAttributes(names[2], attributes);
    if (dos::Create(names[2], 0, h) == 0) dos::Close(h);
    dos::Rename(names[2], names[1]);
    dos::SetAttributes(names[1], dos::kAttrReadOnly);
    dos::SetAttributes(names[1], 0);
    dos::Delete(names[1]);
    dos::MakeDir(names[0]);
  });
  for (const auto& e : fs::directory_iterator(s.outer())) {
    // Made outside the drive.
    if (e.path().filename() != "drive" && e.path() != outside) __builtin_trap();
  }
  // What the link leads to keeps its mode and bytes.
  struct stat st {};
  if (::lstat(outside.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 07777) != 0644)
    __builtin_trap();
  std::string bytes(16, '\0');
  std::FILE* f = std::fopen(outside.c_str(), "rb");
  if (f == nullptr) __builtin_trap();
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  if (bytes != outsideBytes) __builtin_trap();
  return 0;
}
