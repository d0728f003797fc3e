// The display's tests: the tests' machine, with the run time and the
// graphics library as a fresh program finds them.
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
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "support/machine_fixture.h"

namespace quinta::display::testing {

// Without a host until a test answers message boxes.
class DisplayTest : public quinta::testing::BootedMachine {
 protected:
  DisplayTest() { withHost = false; }

  // A new machine; cwd is the DOS directory it starts in (created on disk).
  void Boot(machine::Adapter adapter = machine::Adapter::Vga, const std::string& cwd = "\\") {
    MakeDriveDir(cwd);
    BootWith([&](machine::Config& c) {
      c.adapter = adapter;
      c.cwd = cwd;
    });
    rt::ResetRuntime();
    library::TakeStartDirectory();
    CurrentDriver = 0;
    CurrentMode = -1;
  }

  // From now on a message box is answered with Enter, and `shown` keeps
  // what the screen showed then.
  void AnswerBoxes() {
    host.onLook = [this](machine::Machine& mm, machine::Look look) {
      if (look != machine::Look::Keyboard) return;
      shown = ScreenText();
      if (!mm.KeyWaiting()) mm.PushKey(0x1C, 0x0D);
    };
    m_->SetHost(&host);
  }
  std::string shown;

  // The graphics prepared as at start, then opened for kind with its grid.
  void OpenFor(int16_t kind) {
    RegisterLinkedGraphics();
    InitGraphicsState();
    SetDisplayGeometry(kind);
    OpenGraphics(kind);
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
};

}  // namespace quinta::display::testing
