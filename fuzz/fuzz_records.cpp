// The picture record reader: the first bytes choose the call, the rest is the file.
#include "display/records.h"
#include "fuzz/harness.h"
#include "library/files.h"
#include "platform/graphics/graph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  if (size < 6) return 0;
  const auto s8 = [&](size_t i) { return static_cast<int16_t>(static_cast<int8_t>(data[i])); };
  // Signed bytes let positions run from -512 to 508 and scales from -8 to 8, so drawing off the
  // screen and zero or negative scales are tried as well.
  const int16_t record = s8(0), x = s8(1) * 4, y = s8(2) * 4, sx = s8(3) % 9, sy = s8(4) % 9;
  const int16_t colour = data[5] & 15;
  fuzz::Scratch s;
  s.Put("QUINTA.PFT", data + 6, size - 6);
  fuzz::Guarded([&] {
    // With the driver registered from memory, initgraph can work with an empty path and needs no
    // driver file.
    graph::registerbgidriver(graph::EgaVgaDriver);
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    rt::DataFile f;
    if (library::OpenDataFile(f, "QUINTA.PFT", "Old") != 0) return;
    display::DrawPictureRecord(f, record, x, y, sx, sy, colour);
    rt::Close(f);
  });
  return 0;
}
