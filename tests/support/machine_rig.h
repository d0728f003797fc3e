// The tests' machine, for screens that live inside a test or a benchmark of
// their own: booted with the adapter and options asked for, on a drive C:
// when one is given, with the test host, and bound to the platform for as
// long as it stands.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "platform/platform.h"
#include "support/test_host.h"

namespace quinta::testing {

class MachineRig {
 public:
  MachineRig() = default;
  MachineRig(const MachineRig&) = delete;
  MachineRig& operator=(const MachineRig&) = delete;
  virtual ~MachineRig() { Shutdown(); }

  // Unbound, then gone.
  void Shutdown() {
    bound_.reset();
    m_.reset();
  }

  // A new machine on the drive (kept from one boot to the next);
  // `edit` may change its configuration first, `prepare` the machine before
  // the platform is bound to it (as the machine stood before the program).
  template <typename Edit, typename Prepare>
  void BootWith(Edit edit, Prepare prepare) {
    Shutdown();
    if (drive.empty() && withDrive) drive = NewDrive();
    machine::Config config;
    config.drive = drive;
    edit(config);
    m_ = std::make_unique<machine::Machine>(config);
    if (withHost) m_->SetHost(&host);
    prepare(*m_);
    bound_.emplace(*m_);
  }
  template <typename Edit>
  void BootWith(Edit edit) {
    BootWith(edit, [](machine::Machine&) {});
  }
  void Boot(machine::Adapter adapter = machine::Adapter::Vga, bool mouse = true) {
    BootWith([&](machine::Config& c) {
      c.adapter = adapter;
      c.mouse = mouse;
    });
  }

  machine::Machine& M() { return *m_; }

  // A DOS path on drive C: ("\" or "/", from its root) as a host path.
  static std::filesystem::path HostPath(std::string dos) {
    for (char& c : dos) {
      if (c == '\\') c = '/';
    }
    return std::filesystem::path(dos).relative_path();
  }
  void MakeDriveDir(const std::string& dos) {
    if (drive.empty()) drive = NewDrive();
    std::filesystem::create_directories(drive / HostPath(dos));
  }
  void WriteFile(const std::string& dos, const std::string& bytes) {
    std::filesystem::create_directories((drive / HostPath(dos)).parent_path());
    std::ofstream(drive / HostPath(dos), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& dos) const {
    std::ifstream in(drive / HostPath(dos), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Exists(const std::string& dos) const {
    return std::filesystem::exists(drive / HostPath(dos));
  }

  // The whole text screen as one string of 25 lines.
  std::string ScreenText() const {
    std::string all;
    for (const std::string& row : m_->TextRows()) all += row + "\n";
    return all;
  }

  std::filesystem::path drive;
  TestHost host;
  // Off: a machine without a host, whose run ends where it would wait.
  bool withHost = true;
  // Off: no drive C: (for screens that touch no file).
  bool withDrive = true;
  std::unique_ptr<machine::Machine> m_;

 protected:
  // The folder a drive is made in when a boot needs one; none by default.
  virtual std::filesystem::path NewDrive() { return {}; }

 private:
  std::optional<platform::ScopedBinding> bound_;
};

}  // namespace quinta::testing
