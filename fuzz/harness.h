// A machine as if new, on an emptied scratch drive folder, for every fuzz
// input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "machine/machine.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace quinta::fuzz {

class Scratch {
 public:
  explicit Scratch(machine::Adapter adapter = machine::Adapter::Vga,
                   std::string_view commandLine = {});
  ~Scratch();
  machine::Machine& m() { return *machine_; }
  const std::filesystem::path& drive() const;
  // The folder that holds the drive and nothing else.
  const std::filesystem::path& outer() const;
  // Writes a file into the root of drive C:.
  void Put(std::string_view name, const uint8_t* data, size_t size) const;

 private:
  machine::Machine* machine_ = nullptr;
  std::unique_ptr<machine::Host> host_;
  std::optional<platform::ScopedBinding> bound_;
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
