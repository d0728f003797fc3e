// A headless machine with its own drive folder, bound to the platform, with
// the run time and the graphics library as a fresh program finds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "display/adapter.h"
#include "display/glyphs.h"
#include "display/graphics.h"
#include "library/files.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "support/files.h"

namespace quinta::display::testing {

// Answers a message box with Enter and keeps what the screen showed then.
class BoxHost : public machine::Host {
 public:
  std::string shown;
  void OnLook(machine::Machine& m, machine::Look look) override {
    if (look != machine::Look::Keyboard) return;
    shown.clear();
    for (const std::string& row : m.TextRows()) shown += row + "\n";
    if (!m.KeyWaiting()) m.PushKey(0x1C, 0x0D);
  }
};

class DisplayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::Bind(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(drive_, ec);
  }

  // A new machine; cwd is the DOS directory it starts in (created on disk).
  void Boot(machine::Adapter adapter = machine::Adapter::Vga, const std::string& cwd = "\\") {
    if (drive_.empty()) drive_ = quinta::testing::FreshTestFolder("drive-");
    MakeDir(cwd);
    machine::Config config;
    config.adapter = adapter;
    config.drive = drive_;
    config.cwd = cwd;
    platform::Bind(nullptr);
    m_ = std::make_unique<machine::Machine>(config);
    platform::Bind(m_.get());
    rt::ResetRuntime();
    library::TakeStartDirectory();
    CurrentDriver = 0;
    CurrentMode = -1;
  }

  // The graphics prepared as at start, then opened for kind with its grid.
  void OpenFor(int16_t kind) {
    RegisterLinkedGraphics();
    InitGraphicsState();
    SetDisplayGeometry(kind);
    OpenGraphics(kind);
  }

  // Paths on drive C:, relative to its root, with "\".
  static std::filesystem::path HostPath(std::string dos) {
    for (char& c : dos) {
      if (c == '\\') c = '/';
    }
    return std::filesystem::path(dos).relative_path();
  }
  void MakeDir(const std::string& dos) {
    std::filesystem::create_directories(drive_ / HostPath(dos));
  }
  void WriteFile(const std::string& dos, const std::string& bytes) {
    std::filesystem::create_directories((drive_ / HostPath(dos)).parent_path());
    std::ofstream(drive_ / HostPath(dos), std::ios::binary) << bytes;
  }

  // The whole text screen as one string of 25 lines.
  std::string Screen() const {
    std::string all;
    for (const std::string& row : m_->TextRows()) all += row + "\n";
    return all;
  }
  // Colour of a pixel of the 16-colour modes.
  int Pixel(int x, int y) const {
    return m_->Planes()[static_cast<size_t>(y) * m_->ScreenWidth() + x];
  }
  int CountPixels(int colour) const {
    int n = 0;
    for (uint8_t p : m_->Planes()) n += p == colour;
    return n;
  }

  machine::Machine& M() { return *m_; }

  std::filesystem::path drive_;
  std::unique_ptr<machine::Machine> m_;
};

}  // namespace quinta::display::testing
