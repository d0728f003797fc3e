// DOS path resolution of any names against a small drive: names from
// setting files, the start directory and the program's own paths. Whatever
// the name, nothing is made or changed outside the drive folder, and no
// call waits on a FIFO or reads a device.
#include <sys/stat.h>
#include <unistd.h>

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
  fs::create_symlink("/dev/zero", d / "ZERO.1FO");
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
    if (e.path().filename() != "drive") __builtin_trap();  // made outside the drive
  }
  std::error_code ec;
  if (fs::status(fs::path("/dev/zero"), ec).type() != fs::file_type::character) __builtin_trap();
  return 0;
}
