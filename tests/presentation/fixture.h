// The presentation's tests: the tests' machine, a fresh drive at each boot,
// and the program's settings as at start.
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

#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/settings.h"
#include "support/machine_fixture.h"

namespace quinta::testing {

namespace fs = std::filesystem;

// A step fed at each look at the keyboard or the mouse, with no gap of
// machine time: these programs wait for keys without time passing.
class PresentationTest : public BootedMachine {
 protected:
  void SetUp() override { Boot(machine::Adapter::Vga); }
  void Boot(machine::Adapter adapter, bool withMouse = true) {
    drive = FreshTestFolder("drive-");
    host.gapUs = 0;
    host.idleLimitUs = 0;
    host.idleLookLimit = 100000;
    BootedMachine::Boot(adapter, withMouse);
    rt::ResetRuntime();
    settings::ResetSettings();
  }
  void WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
};

}  // namespace quinta::testing
