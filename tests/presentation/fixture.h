// A bound machine with a folder of its own as drive C:, and a host that runs
// steps (keys, checks) at the program's looks at the keyboard and the mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "presentation/settings.h"
#include "support/files.h"

namespace quinta::testing {

namespace fs = std::filesystem;

class StepHost : public machine::Host {
 public:
  using Step = std::function<void(machine::Machine&)>;
  using Condition = std::function<bool(machine::Machine&)>;

  StepHost& Do(Step s) {
    steps_.push_back([s = std::move(s)](machine::Machine& m) {
      s(m);
      return true;
    });
    return *this;
  }
  // Holds the steps after it back until the condition holds at a look.
  StepHost& Until(Condition c) {
    steps_.push_back(std::move(c));
    return *this;
  }
  StepHost& Key(uint8_t scan, uint8_t ch) {
    return Do([scan, ch](machine::Machine& m) { m.PushKey(scan, ch); });
  }
  // Every look at the keyboard, while the program runs.
  std::function<void(machine::Machine&)> onKeyboardLook;

  void OnLook(machine::Machine& m, machine::Look look) override {
    if (look == machine::Look::Keyboard && onKeyboardLook) onKeyboardLook(m);
    if (look != machine::Look::Keyboard && look != machine::Look::Mouse) return;
    if (m.KeyWaiting()) return;
    if (steps_.empty()) {
      if (++idleLooks_ > 100000) throw machine::HostStop{124};
      return;
    }
    idleLooks_ = 0;
    if (steps_.front()(m)) steps_.pop_front();
  }
  bool Done() const { return steps_.empty(); }

 private:
  std::deque<Condition> steps_;
  int idleLooks_ = 0;
};

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(machine::Adapter::Vga); }
  void TearDown() override { platform::Bind(nullptr); }
  void Boot(machine::Adapter adapter, bool withMouse = true) {
    drive = FreshTestFolder("drive-");
    machine::Config config;
    config.adapter = adapter;
    config.mouse = withMouse;
    config.drive = drive;
    m = std::make_unique<machine::Machine>(config);
    m->SetHost(&host);
    platform::Bind(m.get());
    rt::ResetRuntime();
    presentation::ResetSettings();
  }
  void WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(drive / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  fs::path drive;
  StepHost host;
  std::unique_ptr<machine::Machine> m;
};

}  // namespace quinta::testing
