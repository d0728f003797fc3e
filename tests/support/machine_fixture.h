// The tests' one machine as a test fixture: the machine rig, on a drive C:
// of the test's own in the build tree, unbound at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"
#include "support/machine_rig.h"

namespace quinta::testing {

class BootedMachine : public ::testing::Test, public MachineRig {
 protected:
  void TearDown() override { Shutdown(); }
  std::filesystem::path NewDrive() override { return FreshTestFolder("drive-"); }
};

}  // namespace quinta::testing
