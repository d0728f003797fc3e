#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "machine/machine.h"
#include "platform/platform.h"

namespace quinta::fuzz {

namespace {

// The folder that holds the drive; it goes when the run ends.
// (Never destroyed, so that it is still there for the handler at exit.)
const std::filesystem::path& OuterFolder() {
  static const auto* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quinta-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directory(std::filesystem::path(pattern) / "drive");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(OuterFolder(), ec);
    });
    return new std::filesystem::path(pattern);
  }();
  return *folder;
}

std::filesystem::path ScratchFolder() {
  return OuterFolder() / "drive";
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
    // A run may have left a folder read-only; a link is removed, never
    // followed to what it leads to.
    if (!e.is_symlink(ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  machine::Config config;
  config.adapter = adapter;
  config.drive = ScratchFolder();
  config.commandLine = std::string(commandLine);
  // One machine for the whole run, reset for every input.
  static machine::Machine machine(config);
  machine.Reset(config);
  host_ = std::make_unique<Answering>();
  machine.SetHost(host_.get());
  machine_ = &machine;
  bound_.emplace(machine);
  rt::ResetRuntime();
}

Scratch::~Scratch() {
  bound_.reset();
  machine_->SetHost(nullptr);
}

const std::filesystem::path& Scratch::outer() const {
  return OuterFolder();
}

const std::filesystem::path& Scratch::drive() const {
  return machine_->config().drive;
}

void Scratch::Put(std::string_view name, const uint8_t* data, size_t size) const {
  std::ofstream out(drive() / std::string(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace quinta::fuzz
