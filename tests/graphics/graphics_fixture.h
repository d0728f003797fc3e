// The tests' machine with the graphics library opened in one mode.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "support/machine_fixture.h"

namespace quinta::graph::testing {

inline void RegisterAll() {
  registerbgidriver(CgaDriver);
  registerbgidriver(EgaVgaDriver);
  registerbgifont(SansFont);
  registerbgifont(LittFont);
  registerbgifont(TriplexFont);
  registerbgifont(ScriptFont);
}

// The pixels of a block as rows of hex digits, '.' for colour 0.
inline std::vector<std::string> Block(int left, int top, int right, int bottom) {
  std::vector<std::string> rows;
  for (int y = top; y <= bottom; ++y) {
    std::string row;
    for (int x = left; x <= right; ++x) {
      const uint16_t c = getpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
      row += c == 0 ? '.' : "0123456789ABCDEF"[c & 15];
    }
    rows.push_back(row);
  }
  return rows;
}

// Pixels that are not colour 0, and their bounding box.
struct Ink {
  long count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

inline Ink InkOf(const machine::Machine& m) {
  Ink ink;
  const int w = m.ScreenWidth();
  for (size_t i = 0; i < m.Planes().size(); ++i) {
    if (m.Planes()[i] == 0) continue;
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    ++ink.count;
    ink.left = std::min(ink.left, x);
    ink.right = std::max(ink.right, x);
    ink.top = std::min(ink.top, y);
    ink.bottom = std::max(ink.bottom, y);
  }
  return ink;
}

struct ModeCase {
  const char* name;
  machine::Adapter adapter;
  int16_t driver, mode;
  int width, height;
};

inline const ModeCase kSixteenColourModes[] = {
    {"Ega", machine::Adapter::Ega, EGA, EGAHI, 640, 350},
    {"Vga", machine::Adapter::Vga, VGA, VGAHI, 640, 480},
};

// The tests' machine with no drive and no host: the graphics library alone.
class ScreenTest : public quinta::testing::BootedMachine {
 protected:
  ScreenTest() {
    withDrive = false;
    withHost = false;
  }
};

// Opens one mode for every test of a suite.
class GraphicsTest : public ScreenTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    Boot(GetParam().adapter);
    RegisterAll();
    int16_t d = GetParam().driver, md = GetParam().mode;
    initgraph(d, md, "");
    ASSERT_EQ(graphresult(), grOk);
  }
};

inline std::string ModeName(const ::testing::TestParamInfo<ModeCase>& info) {
  return info.param.name;
}

}  // namespace quinta::graph::testing
