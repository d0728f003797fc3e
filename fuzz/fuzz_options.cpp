// The host's command line with its checks: whatever the words, the parser
// ends with a status or gives options inside their ranges, and the script
// it names is loaded or refused, never read without end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  if (size > 2000) return 0;
  // Without --drive the parser makes the player's folder: a scratch one.
  static const bool once = [] {
    std::string home = (std::filesystem::temp_directory_path() / "quinta-fuzz-options").string();
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::getenv("XDG_DATA_HOME"), ec);
    });
    return true;
  }();
  (void)once;
  // Words split at NUL bytes, as the shell hands them over.
  std::vector<std::string> words{"quinta"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  host::Options o;
  const int status = host::ParseOptions(static_cast<int>(words.size()), argv.data(), o);
  if (status >= 0) {
    // 65 and 66: a --replay record that is no record, or cannot be read.
    if (status != 0 && status != 64 && status != 65 && status != 66 && status != 73) {
      __builtin_trap();
    }
    return 0;
  }
  if (!(o.speed >= 1.0 / 16 && o.speed <= 64) || o.idleLimitMs < 1 || o.idleLimitMs > 3'600'000 ||
      o.inputGapMs < 0 || o.inputGapMs > 60'000 || o.scale < 0 || o.scale > 16) {
    __builtin_trap();
  }
  std::vector<host::script::Command> script;
  const int loaded = host::LoadScript(o, script);
  if (loaded != 0 && loaded != 64) __builtin_trap();
  for (const auto& c : script) {
    if (c.op == host::script::Op::Wait && (c.ms < 0 || c.ms > 3'600'000)) __builtin_trap();
  }
  (void)host::MachineConfig(o, false);
  return 0;
}
