// A headless machine with its own drive folder, bound to the platform, and
// the library's state as a fresh program finds it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/keyboard.h"
#include "library/window.h"
#include "machine/machine.h"
#include "mouse/driver.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "support/files.h"
#include "support/look_host.h"

namespace quinta::library::testing {

using quinta::testing::LookHost;

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(); }
  void TearDown() override {
    platform::Bind(nullptr);
    std::error_code ec;
    std::filesystem::permissions(drive_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(drive_, ec);
  }

  // A new machine; cwd is the DOS directory it starts in (created on disk).
  // startAttr is the attribute under the cursor when the program starts.
  void Boot(const std::string& cwd = "\\", bool mouse = true, uint8_t startAttr = 0x07) {
    if (drive_.empty()) drive_ = quinta::testing::FreshTestFolder("drive-");
    std::string sub = cwd;
    for (char& c : sub) {
      if (c == '\\') c = '/';
    }
    std::filesystem::create_directories(drive_ / std::filesystem::path(sub).relative_path());
    machine::Config config;
    config.drive = drive_;
    config.cwd = cwd;
    config.mouse = mouse;
    platform::Bind(nullptr);
    m_ = std::make_unique<machine::Machine>(config);
    host_.onLook = nullptr;
    m_->SetHost(&host_);
    m_->Poke(0xB800, static_cast<uint16_t>((m_->CursorRow() * 80 + m_->CursorCol()) * 2 + 1),
             startAttr);
    platform::Bind(m_.get());
    rt::ResetRuntime();
    mouse::MousePresent = mouse;
    InsertMode = false;
    CursorVisible = true;
    PauseDuration = 0;
    PauseStep = 10;
    LibraryWindow = {1, 1, 80, 25};
  }

  // A file on drive C:, path relative to its root with "/".
  void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(drive_ / path, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& path) const { return std::filesystem::exists(drive_ / path); }
  std::string ReadFile(const std::string& path) const {
    std::ifstream in(drive_ / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Text memory, 1-based as the console counts.
  uint8_t Char(int col, int row) const { return m_->Peek(0xB800, Offset(col, row)); }
  uint8_t Attr(int col, int row) const {
    return m_->Peek(0xB800, static_cast<uint16_t>(Offset(col, row) + 1));
  }
  static uint16_t Offset(int col, int row) {
    return static_cast<uint16_t>(((row - 1) * 80 + col - 1) * 2);
  }

  machine::Machine& M() { return *m_; }

  std::filesystem::path drive_;
  LookHost host_;
  std::unique_ptr<machine::Machine> m_;
};

}  // namespace quinta::library::testing
