// The tests' machine on a host folder of its own as drive C:, and the game
// screen opened through the program's own display set-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/settings.h"
#include "support/files.h"
#include "support/machine_fixture.h"

namespace quinta::testing {

namespace fs = std::filesystem;

inline std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : n)
    if (c == '/') c = '_';
  return n;
}

inline std::vector<uint8_t> ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteHostFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Without a host until a test gives it one (`m_->SetHost(&host)`): a run
// that waits with no input ends there.
class GamePlayTest : public BootedMachine {
 protected:
  void SetUp() override {
    withHost = false;
    host.idleLimitUs = 60'000'000;
    Boot(machine::Adapter::Ega);
  }
  // A fresh drive on every boot.
  void Boot(machine::Adapter adapter, bool withMouse = true) {
    drive = FreshTestFolder("drive-");
    BootedMachine::Boot(adapter, withMouse);
    rt::ResetRuntime();
    settings::ResetSettings();
  }
  // The drivers and fonts registered, then the game screen's mode opened.
  void OpenGameGraphics(int16_t kind = 3) {
    display::RegisterLinkedGraphics();
    display::InitGraphicsState();
    settings::GameScreenKind = kind;
    display::OpenGraphics(kind);
  }
  uint8_t Pixel(int x, int y) const { return m_->Planes()[y * m_->ScreenWidth() + x]; }
  int CountColour(int left, int top, int right, int bottom, uint8_t colour) const {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += Pixel(x, y) == colour;
    return n;
  }
};

}  // namespace quinta::testing
