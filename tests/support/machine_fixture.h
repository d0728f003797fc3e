// The tests' one machine: booted with the adapter and options a test asks
// for, a drive C: of the test's own in the build tree, the test host, and
// bound to the platform for the length of the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/test_host.h"

namespace quinta::testing {

class BootedMachine : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::Bind(nullptr);
    m_.reset();
  }

  // A new machine on the test's drive (kept from one boot to the next);
  // `edit` may change its configuration first, `prepare` the machine before
  // the platform is bound to it (as the machine stood before the program).
  template <typename Edit, typename Prepare>
  void BootWith(Edit edit, Prepare prepare) {
    platform::Bind(nullptr);
    m_.reset();
    if (drive.empty()) drive = FreshTestFolder("drive-");
    machine::Config config;
    config.drive = drive;
    edit(config);
    m_ = std::make_unique<machine::Machine>(config);
    if (withHost) m_->SetHost(&host);
    prepare(*m_);
    platform::Bind(m_.get());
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
    if (drive.empty()) drive = FreshTestFolder("drive-");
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
  std::unique_ptr<machine::Machine> m_;
};

}  // namespace quinta::testing
