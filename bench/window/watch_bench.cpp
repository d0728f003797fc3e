// What the window spends a display frame on to learn whether the screen
// changed, against building the picture itself, per video mode; and what
// putting a picture into a 1280 x 960 window image costs when only its
// colours changed (the start picture's cycling) and when every row is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/window/present.h"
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

// The four-colour mode with every pixel drawn, its background colour
// changed at every frame; range(0): the window's width, range(1): 1 to draw
// every row every time.
void ColourCycling(benchmark::State& state) {
  using namespace quinta::host::window;
  Machine m;
  m.SetVideoMode(quinta::machine::kModeCga4);
  for (int i = 0; i < 0x4000; ++i) m.Poke(0xB800, static_cast<uint16_t>(i), 0x1B);
  const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
  std::vector<uint32_t> image(static_cast<size_t>(w) * h);
  ScreenImage screen;
  quinta::machine::IndexedPicture p;
  PixelTable table{};
  uint8_t bg = 0;
  for (auto _ : state) {
    bg = static_cast<uint8_t>((bg + 1) & 15);
    m.SetCgaBackground(bg);
    m.IndexedFrame(p);
    for (int i = 0; i < 4; ++i)
      table[i] = p.colours[i][0] << 16 | p.colours[i][1] << 8 | p.colours[i][2];
    benchmark::DoNotOptimize(screen.Draw(&p, table, reinterpret_cast<uint8_t*>(image.data()), w * 4,
                                         w, h, Rect{0, 0, w, h}, state.range(1) != 0));
  }
}

}  // namespace

BENCHMARK(Watch)->Arg(0x03)->Arg(0x04)->Arg(0x10)->Arg(0x12)->Arg(0x13);
BENCHMARK(Frame)->Arg(0x03)->Arg(0x04)->Arg(0x10)->Arg(0x12)->Arg(0x13);
BENCHMARK(ColourCycling)->Args({640, 0})->Args({1280, 0})->Args({1280, 1});
