// A bound machine with a host folder of its own as drive C:, and the game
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
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "presentation/settings.h"
#include "support/files.h"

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

class GamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(machine::Adapter::Ega); }
  void TearDown() override { platform::Bind(nullptr); }
  void Boot(machine::Adapter adapter, bool withMouse = true) {
    drive = FreshTestFolder("drive-");
    machine::Config config;
    config.adapter = adapter;
    config.mouse = withMouse;
    config.drive = drive;
    m = std::make_unique<machine::Machine>(config);
    platform::Bind(m.get());
    rt::ResetRuntime();
    presentation::ResetSettings();
  }
  // The drivers and fonts registered, then the game screen's mode opened.
  void OpenGameGraphics(int16_t kind = 3) {
    display::RegisterLinkedGraphics();
    display::InitGraphicsState();
    presentation::GameScreenKind = kind;
    display::OpenGraphics(kind);
  }
  uint8_t Pixel(int x, int y) const { return m->Planes()[y * m->ScreenWidth() + x]; }
  int CountColour(int left, int top, int right, int bottom, uint8_t colour) const {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += Pixel(x, y) == colour;
    return n;
  }

  fs::path drive;
  std::unique_ptr<machine::Machine> m;
};

}  // namespace quinta::testing
