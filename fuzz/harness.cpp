#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "machine/machine.h"
#include "platform/platform.h"

namespace quinta::fuzz {

namespace {

std::filesystem::path ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quinta-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Answers every wait for a key with Enter, and ends a run that keeps waiting.
class Answering : public machine::Host {
 public:
  void OnLook(machine::Machine& m, machine::Look look) override {
    if (look == machine::Look::Keyboard && !m.KeyWaiting()) {
      if (++answers_ > 64) throw machine::HostStop{124};
      m.PushKey(0x1C, 13);
    }
    if (m.Now() > 600'000'000) throw machine::HostStop{124};  // ten minutes of machine time
  }

 private:
  int answers_ = 0;
};

}  // namespace

Scratch::Scratch(machine::Adapter adapter, std::string_view commandLine) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ScratchFolder(), ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  machine::Config config;
  config.adapter = adapter;
  config.drive = ScratchFolder();
  config.commandLine = std::string(commandLine);
  machine_ = std::make_unique<machine::Machine>(config);
  host_ = std::make_unique<Answering>();
  machine_->SetHost(host_.get());
  platform::Bind(machine_.get());
  rt::ResetRuntime();
}

Scratch::~Scratch() {
  platform::Bind(nullptr);
}

const std::filesystem::path& Scratch::drive() const {
  return machine_->config().drive;
}

void Scratch::Put(std::string_view name, const uint8_t* data, size_t size) const {
  std::ofstream out(drive() / std::string(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace quinta::fuzz
