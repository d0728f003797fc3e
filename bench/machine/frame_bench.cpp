/*
 * Times how long Machine::Frame takes to build a picture, in text mode and in the 16-colour VGA
 * mode. Video memory is filled before the loop and left alone inside it, so every iteration builds
 * the same picture.
 */
#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace {

using quinta::machine::Machine;

void BM_TextFrame(benchmark::State& state) {
  Machine m;
  // Each cell is a character byte, then its attribute; both wrap at 256, so cell 300 gets 44 and
  // 52.
  for (uint16_t i = 0; i < 80 * 25; ++i) {
    m.Poke(0xB800, static_cast<uint16_t>(i * 2), static_cast<uint8_t>(i));
    m.Poke(0xB800, static_cast<uint16_t>(i * 2 + 1), static_cast<uint8_t>(i * 7));
  }
  for (auto _ : state) {
    auto p = m.Frame();
    benchmark::DoNotOptimize(p.rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMicrosecond);

void BM_Vga16Frame(benchmark::State& state) {
  Machine m;
  m.SetVideoMode(quinta::machine::kModeVga16);
  for (size_t i = 0; i < m.Planes().size(); ++i)
    m.WritablePlanes()[i] = static_cast<uint8_t>(i % 16);
  for (auto _ : state) {
    auto p = m.Frame();
    benchmark::DoNotOptimize(p.rgb.data());
  }
}
BENCHMARK(BM_Vga16Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
