// Host time of the drawing calls the game makes most, and the machine time
// each one is charged (the "machine_us" counter: what it took on the 486).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "platform/platform.h"

namespace g = quinta::graph;

namespace {

class Screen {
 public:
  // The adapter is a VGA, but the mode set is the 640 x 350 one. The machine must be bound before
  // any graphics call, and the driver and font are registered before initgraph.
  Screen() {
    quinta::machine::Config config;
    config.adapter = quinta::machine::Adapter::Vga;
    m_ = std::make_unique<quinta::machine::Machine>(config);
    bound_.emplace(*m_);
    g::registerbgidriver(g::EgaVgaDriver);
    g::registerbgifont(g::ScriptFont);
    int16_t driver = g::EGA, mode = g::EGAHI;
    g::initgraph(driver, mode, "");
  }
  uint64_t Now() const { return m_->Now(); }

 private:
  std::unique_ptr<quinta::machine::Machine> m_;
  // Comes after m_ so that the binding goes before the machine it points to.
  std::optional<quinta::platform::ScopedBinding> bound_;
};

// Runs draw on a screen of its own and averages the machine clock, already in microseconds, over
// the iterations. Colours and styles set inside draw are charged along with the shape itself.
template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  Screen screen;
  const uint64_t start = screen.Now();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.counters["machine_us"] = benchmark::Counter(static_cast<double>(screen.Now() - start) /
                                                    static_cast<double>(state.iterations()));
}

void BM_FillEllipseToken(benchmark::State& state) {
  Run(state, [] {
    g::setcolor(14);
    g::setfillstyle(g::SOLID_FILL, 13);
    // The centre of the cell at column 9, row 8, counted from 0: 24 * 9 + 30 = 246 and 18 * 8 + 22
    // = 166.
    g::fillellipse(246, 166, 6, 4);
  });
}
BENCHMARK(BM_FillEllipseToken);

void BM_LineGrid(benchmark::State& state) {
  // The top line of the grid, 18 cells of 24 pixels: 18 + 432 = 450.
  Run(state, [] { g::line(18, 13, 450, 13); });
}
BENCHMARK(BM_LineGrid);

void BM_LineThickXorDiagonal(benchmark::State& state) {
  Run(state, [] {
    g::setlinestyle(g::SOLID_LINE, 0, g::THICK_WIDTH);
    // With XOR a second pass over the same line restores what was under it, so the iterations draw
    // and wipe in turn.
    g::setwritemode(g::XOR_PUT);
    g::line(30, 22, 126, 94);
  });
}
BENCHMARK(BM_LineThickXorDiagonal);

void BM_BarScoreArea(benchmark::State& state) {
  Run(state, [] {
    g::setfillstyle(g::SOLID_FILL, 1);
    // Both corners belong to the bar: 184 x 31 pixels.
    g::bar(455, 125, 638, 155);
  });
}
BENCHMARK(BM_BarScoreArea);

void BM_BarFullScreen(benchmark::State& state) {
  Run(state, [] {
    g::setfillstyle(g::SOLID_FILL, 1);
    g::bar(0, 0, 639, 349);
  });
}
BENCHMARK(BM_BarFullScreen);

void BM_OutTextTitle(benchmark::State& state) {
  Run(state, [] {
    g::settextstyle(g::SCRIPT_FONT, g::HORIZ_DIR, 0);
    // These factors, a multiplier and a divisor for each axis, apply because settextstyle was
    // given size 0.
    g::setusercharsize(1, 1, 1, 1);
    g::settextjustify(g::CENTER_TEXT, g::CENTER_TEXT);
    g::setcolor(10);
    g::outtextxy(544, 100, "QUINTA");
  });
}
BENCHMARK(BM_OutTextTitle);

void BM_OutTextPausePrompt(benchmark::State& state) {
  Run(state, [] {
    g::settextstyle(g::SCRIPT_FONT, g::HORIZ_DIR, 0);
    // Half the stroke font's own size, 1/2 in width and in height.
    g::setusercharsize(1, 2, 1, 2);
    g::settextjustify(g::CENTER_TEXT, g::CENTER_TEXT);
    g::setcolor(10);
    g::outtextxy(320, 175, "S)ans AIDE,  F)in  ou  R)eprise ? ");
  });
}
BENCHMARK(BM_OutTextPausePrompt);

// The whole board: 19 + 19 grid lines and a disc in each of the 324 cells.
void BM_FullBoard(benchmark::State& state) {
  Run(state, [] {
    g::setcolor(11);
    // The last lines fall at 18 + 24 * 18 = 450 and 13 + 18 * 18 = 337; disc centres lie half a
    // cell in, at 30 and 22.
    for (int i = 0; i <= 18; ++i) g::line(18 + 24 * i, 13, 18 + 24 * i, 337);
    for (int j = 0; j <= 18; ++j) g::line(18, 13 + 18 * j, 450, 13 + 18 * j);
    g::setcolor(14);
    g::setfillstyle(g::SOLID_FILL, 14);
    for (int c = 0; c < 18; ++c)
      for (int r = 0; r < 18; ++r) g::fillellipse(24 * c + 30, 18 * r + 22, 6, 4);
  });
}
BENCHMARK(BM_FullBoard);

void BM_GetPutImagePauseBand(benchmark::State& state) {
  // Static, so the lambda can use it without a capture and it stays off the stack. It must hold a
  // block of 348 x 58 pixels.
  static uint8_t buffer[65536];
  Run(state, [] {
    const uint32_t size = g::imagesize(146, 146, 493, 203);
    g::getimage(146, 146, 493, 203, {buffer, size});
    g::putimage(146, 146, {buffer, size}, g::COPY_PUT);
  });
}
BENCHMARK(BM_GetPutImagePauseBand);

}  // namespace
