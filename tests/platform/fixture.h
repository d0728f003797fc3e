// A machine with a drive C: of its own in a fresh temporary folder, bound to
// the platform for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/look_host.h"

namespace quinta::testing {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(); }

  void TearDown() override {
    platform::Bind(nullptr);
    machine_.reset();
    std::error_code ec;
    std::filesystem::permissions(drive_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(drive_, ec);
  }

  // Starts a new machine; `edit` may change its configuration first.
  template <typename Edit>
  void Boot(Edit edit) {
    platform::Bind(nullptr);
    machine_.reset();
    if (drive_.empty()) drive_ = quinta::testing::FreshTestFolder("drive-");
    machine::Config c;
    c.drive = drive_;
    edit(c);
    machine_ = std::make_unique<machine::Machine>(c);
    platform::Bind(machine_.get());
  }
  void Boot() {
    Boot([](machine::Config&) {});
  }

  machine::Machine& m() { return *machine_; }
  const std::filesystem::path& drive() const { return drive_; }

  void Put(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories((drive_ / rel).parent_path());
    std::ofstream(drive_ / rel, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) const {
    std::ifstream in(drive_ / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The text screen row (0-based), without trailing blanks.
  std::string Row(int row) const {
    std::string s = machine_->TextRows()[static_cast<size_t>(row)];
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  uint8_t AttrAt(int col, int row) const {
    return machine_->Peek(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1));
  }

 private:
  std::filesystem::path drive_;
  std::unique_ptr<machine::Machine> machine_;
};

}  // namespace quinta::testing
