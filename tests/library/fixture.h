// The library's tests: the tests' machine, booted at the start of each, and
// the library's state as a fresh program finds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/keyboard.h"
#include "library/window.h"
#include "mouse/driver.h"
#include "platform/runtime/runtime.h"
#include "support/machine_fixture.h"

namespace quinta::library::testing {

class LibraryTest : public quinta::testing::BootedMachine {
 protected:
  void SetUp() override { Boot(); }

  // A new machine; cwd is the DOS directory it starts in (created on disk).
  // startAttr is the attribute under the cursor when the program starts.
  void Boot(const std::string& cwd = "\\", bool mouse = true, uint8_t startAttr = 0x07) {
    MakeDriveDir(cwd);
    host.onLook = nullptr;
    BootWith(
        [&](machine::Config& c) {
          c.cwd = cwd;
          c.mouse = mouse;
        },
        [&](machine::Machine& mm) {
          mm.Poke(0xB800, static_cast<uint16_t>((mm.CursorRow() * 80 + mm.CursorCol()) * 2 + 1),
                  startAttr);
        });
    rt::ResetRuntime();
    mouse::MousePresent = mouse;
    InsertMode = false;
    CursorVisible = true;
    PauseDuration = 0;
    PauseStep = 10;
    LibraryWindow = {1, 1, 80, 25};
  }

  // Text memory, 1-based as the console counts.
  uint8_t Char(int col, int row) const { return m_->Peek(0xB800, Offset(col, row)); }
  uint8_t Attr(int col, int row) const {
    return m_->Peek(0xB800, static_cast<uint16_t>(Offset(col, row) + 1));
  }
  static uint16_t Offset(int col, int row) {
    return static_cast<uint16_t>(((row - 1) * 80 + col - 1) * 2);
  }
};

}  // namespace quinta::library::testing
