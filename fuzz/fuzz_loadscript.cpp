// A script file of any bytes, read and parsed as --script reads it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/options.h"
#include "host/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  // Never destroyed, so that it is still there for the handler at exit.
  static const std::filesystem::path* file = [] {
    auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("quinta-fuzz-script-" + std::to_string(::getpid())));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove(*file, ec);
    });
    return p;
  }();
  std::ofstream(*file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  host::Options o;
  o.script = *file;
  std::vector<host::script::Command> script;
  const int status = host::LoadScript(o, script);
  if (status != 0 && status != 64) __builtin_trap();
  if (status != 0 && !script.empty()) __builtin_trap();
  return 0;
}
