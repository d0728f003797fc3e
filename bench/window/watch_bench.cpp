// What the window spends a display frame on to learn whether the screen
// changed, against building the picture itself, per video mode.
#include <benchmark/benchmark.h>

#include "host/window/view.h"
#include "machine/machine.h"

namespace {

using quinta::machine::Machine;

void Watch(benchmark::State& state) {
  Machine m;
  m.SetVideoMode(static_cast<uint8_t>(state.range(0)));
  quinta::host::window::ScreenWatch watch;
  for (auto _ : state) benchmark::DoNotOptimize(watch.Changed(m));
}

void Frame(benchmark::State& state) {
  Machine m;
  m.SetVideoMode(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(m.Frame());
}

}  // namespace

BENCHMARK(Watch)->Arg(0x03)->Arg(0x04)->Arg(0x10)->Arg(0x12)->Arg(0x13);
BENCHMARK(Frame)->Arg(0x03)->Arg(0x04)->Arg(0x10)->Arg(0x12)->Arg(0x13);
