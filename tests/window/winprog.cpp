// A small program for the window's runs: it fills the screen of a video mode
// with blocks of known colours, then waits for keys: m goes to the next mode,
// b beeps, Esc ends. Its first argument picks the start mode (/MODE=10);
// /FRAMES writes each screen, once drawn, to frame-N.png in the folder it runs
// in, so that a test knows when the program is ready for the next key.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "machine/machine.h"
#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/mousedrv/mousedrv.h"
#include "platform/platform.h"
#include "tests/window/pattern.h"
#include "util/png.h"

namespace {

using namespace quinta;

void Show(uint8_t mode) {
  bios::Regs r;
  r.ax = mode;
  bios::Int10(r);
  machine::Machine& m = platform::M();
  m.MarkVideoChanged();
  const int w = m.ScreenWidth(), h = m.ScreenHeight();
  switch (mode) {
    case machine::kModeCga4:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 4) {
          uint8_t b = 0;
          for (int i = 0; i < 4; ++i)
            b = uint8_t(b << 2 | window_test::PatternIndex(mode, x + i, y));
          m.Poke(0xB800, uint16_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 4), b);
        }
      break;
    case machine::kModeEga16:
    case machine::kModeVga16:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          m.WritablePlanes()[size_t(y) * w + x] = window_test::PatternIndex(mode, x, y);
      break;
    case machine::kModeVga256:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          m.Poke(0xA000, uint16_t(y * 320 + x), window_test::PatternIndex(mode, x, y));
      break;
    default:
      for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
          m.Poke(0xB800, uint16_t((row * 80 + col) * 2), 0xDB);  // a full block
          m.Poke(0xB800, uint16_t((row * 80 + col) * 2 + 1),
                 window_test::PatternIndex(mode, col, row));
        }
      // The cursor would blink over a cell that the test samples.
      r = {};
      r.ax = 0x0100;
      r.cx = 0x2000;
      bios::Int10(r);
      break;
  }
}

// Written under another name first: a reader never sees half a file.
void WriteFrame(int n) {
  const std::string name = "frame-" + std::to_string(n) + ".png";
  std::string error;
  if (util::WritePng(name + ".new", platform::M().Frame(), &error))
    std::filesystem::rename(name + ".new", name);
}

void Body() {
  static const uint8_t kModes[] = {machine::kModeText, machine::kModeCga4, machine::kModeEga16,
                                   machine::kModeVga16, machine::kModeVga256};
  size_t at = 0;
  bool frames = false;
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    const std::string arg = dos::ParamStr(i);
    if (arg.rfind("/MODE=", 0) == 0) {
      const uint8_t mode = uint8_t(std::stoi(arg.substr(6), nullptr, 16));
      for (size_t k = 0; k < 5; ++k)
        if (kModes[k] == mode) at = k;
    }
    frames = frames || arg == "/FRAMES";
  }
  // What the host put before the arguments it was given (a language).
  if (frames) {
    std::string line;
    for (int i = 1; i <= dos::ParamCount(); ++i)
      line += std::string(i > 1 ? " " : "") + dos::ParamStr(i);
    std::ofstream("args.txt") << line;
  }
  mousedrv::Regs mr;
  mousedrv::Int33(mr);
  int shown = 0;
  Show(kModes[at]);
  if (frames) WriteFrame(shown++);
  for (;;) {
    const uint8_t ch = crt::ReadKey();
    if (ch == 27) return;
    if (ch == 'm') {
      at = (at + 1) % 5;
      Show(kModes[at]);
      if (frames) WriteFrame(shown++);
    } else if (ch == 'b') {
      crt::Sound(440);
      crt::Delay(200);
      crt::NoSound();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return quinta::app::Main(argc, argv, &Body);
}
