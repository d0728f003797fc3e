/*
 * Picks the display adapter and sets the text grid that goes with it. InitGlyphText resets the
 * glyph state, then hands the detected driver number to SetDisplayGeometry, which fills the shared
 * grid values or ends the program. ChooseAdapterKind turns a detected number into a name, lets a
 * setting replace it and turns the name back into a number.
 */
#include "display/adapter.h"

#include "display/glyphs.h"
#include "library/boxes.h"
#include "library/files.h"
#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/texts.h"

namespace quinta::display {

void SetDisplayGeometry(int16_t kind) {
  struct Geometry {
    int16_t kind, columns, rows, offsetY;
  };
  static constexpr Geometry kTable[] = {
      {1, 40, 12, 0}, {3, 40, 12, 0}, {9, 40, 22, 40}, {7, 40, 11, 40}};
  for (const Geometry& g : kTable) {
    if (g.kind == kind) {
      TextAdapterKind = kind;
      GlyphColumns = g.columns;
      GlyphRows = g.rows;
      GlyphOffsetY = g.offsetY;
      return;
    }
  }
  dos::WriteStdOut(settings::Say(settings::Msg::UnknownCard));
  rt::Halt(0);
}

void InitGlyphText() {
  GlyphColumn = 0;
  GlyphRow = 0;
  GlyphColour = 2;
  int16_t driver = graph::DETECT, mode = 0;
  graph::detectgraph(driver, mode);
  TextAdapterKind = driver;
  SetDisplayGeometry(driver);
  GreekGlyphs = true;
}

uint8_t DetectAdapter() {
  int16_t driver = graph::DETECT, mode = 0;
  graph::detectgraph(driver, mode);
  return static_cast<uint8_t>(driver);
}

int16_t ChooseAdapterKind(const library::ShortText& baseDirectory, int16_t detected) {
  using library::ShortText;
  const ShortText directory = library::ReadSetting(baseDirectory, library::StartDirectory);
  const ShortText detectedName = detected == 9   ? "VGA"
                                 : detected == 3 ? "EGA"
                                 : detected == 1 ? "CGA"
                                                 : "???";
  const ShortText name = library::ReadSetting(directory + "\\GRPILOTE", detectedName);
  if (name == "VGA") return 9;
  if (name == "EGA") return 3;
  if (name == "CGA") return 1;
  library::MessageBox(0, ShortText(settings::Say(settings::Msg::UnknownDriver)) + name.view() +
                             settings::Say(settings::Msg::UnknownDriverEnd));
  rt::Halt(1);
}

void ResetVgaText() {
  bios::Regs r;
  r.ax = 0x1103;  // block 0 for both sets: no 512-character font
  r.bx = 0;
  bios::Int10(r);
  // Cleared so that nothing from the first call carries over; AX 0003h then sets text mode 3.
  r = {};
  r.ax = 0x0003;
  bios::Int10(r);
}

}  // namespace quinta::display
