// A fresh machine on a scratch drive folder for every fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "machine/machine.h"
#include "platform/runtime/runtime.h"

namespace quinta::fuzz {

class Scratch {
 public:
  explicit Scratch(machine::Adapter adapter = machine::Adapter::Vga,
                   std::string_view commandLine = {});
  ~Scratch();
  machine::Machine& m() { return *machine_; }
  const std::filesystem::path& drive() const;
  // Writes a file into the root of drive C:.
  void Put(std::string_view name, const uint8_t* data, size_t size) const;

 private:
  std::unique_ptr<machine::Machine> machine_;
  std::unique_ptr<machine::Host> host_;
};

// Runs f; an end of the program (a stop for an I/O error, say) or a stop of
// the host is a normal outcome of a bad file, not a finding.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const rt::ProgramEnd&) {
  } catch (const machine::HostStop&) {
  }
}

}  // namespace quinta::fuzz
