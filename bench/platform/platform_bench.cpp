// Host time of the services that the program calls in its busiest loops.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine/machine.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"

namespace {

using namespace quinta;

// A scrolling console: every line written past the bottom moves the window.
void BM_ConsoleWriteScrolling(benchmark::State& state) {
  machine::Machine m;
  const platform::ScopedBinding bound(m);
  const std::string line(79, 'x');
  for (auto _ : state) crt::WriteLn(line);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsoleWriteScrolling);

// The polling loop of a mouse wait.
void BM_MouseStatePoll(benchmark::State& state) {
  machine::Machine m;
  const platform::ScopedBinding bound(m);
  for (auto _ : state) {
    mousedrv::Regs r;
    r.ax = 3;
    mousedrv::Int33(r);
    benchmark::DoNotOptimize(r.cx);
  }
}
BENCHMARK(BM_MouseStatePoll);

// Reading a one-line setting file: open, find the name, read, close.
void BM_ReadSettingFile(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "quinta-bench-platform";
  std::filesystem::create_directories(dir);
  for (int i = 0; i < 50; ++i) {
    std::string name = std::to_string(i);
    name += ".1FO";
    std::ofstream(dir / name) << "x";
  }
  std::ofstream(dir / "xj-s.1fo") << "\r\n  OUI  \r\n";
  machine::Config c;
  c.drive = dir;
  machine::Machine m(c);
  {
    const platform::ScopedBinding bound(m);
    for (auto _ : state) {
      rt::TextFile f;
      rt::Assign(f, "C:\\XJ-S.1FO");
      rt::Reset(f);
      std::string line;
      bool end = false;
      while (rt::Eof(f, end) == 0 && !end && line.empty()) rt::ReadLn(f, line, 90);
      rt::Close(f);
      benchmark::DoNotOptimize(line);
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadSettingFile);

}  // namespace
