// The host of the tests that drive a library by hand: it counts the
// program's looks by kind and runs a function at each.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "machine/machine.h"

namespace quinta::testing {

class LookHost : public machine::Host {
 public:
  std::function<void(machine::Machine&, machine::Look)> onLook;

  void OnLook(machine::Machine& m, machine::Look look) override {
    ++looks_[static_cast<size_t>(look)];
    if (onLook) onLook(m, look);
  }
  int Looks(machine::Look look) const { return looks_[static_cast<size_t>(look)]; }

 private:
  std::array<int, 4> looks_{};
};

}  // namespace quinta::testing
