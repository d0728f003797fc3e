// The platform's tests: the tests' machine, booted at the start of each.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/machine_fixture.h"

namespace quinta::testing {

// Without a host unless a test sets one.
class PlatformTest : public BootedMachine {
 protected:
  PlatformTest() { withHost = false; }
  void SetUp() override { Boot(); }

  using BootedMachine::Boot;
  template <typename Edit>
  void Boot(Edit edit) {
    BootWith(edit);
  }

  void Put(const std::string& rel, const std::string& bytes) { WriteFile(rel, bytes); }
  std::string Get(const std::string& rel) const { return ReadFile(rel); }
  // The text screen row (0-based), without trailing blanks.
  std::string Row(int row) const {
    std::string s = m_->TextRows()[static_cast<size_t>(row)];
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  uint8_t AttrAt(int col, int row) const {
    return m_->Peek(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1));
  }
};

}  // namespace quinta::testing
