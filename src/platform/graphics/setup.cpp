// Set-up of the graphics library: drivers and fonts linked in, modes, the
// settings that drawing follows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/state.h"
#include "platform/platform.h"

namespace quinta::graph {

namespace detail {

// Holds the library's one shared state and the calls that move it between text and graphics.
// registerbgidriver must mark a driver before initgraph will take it; initgraph then checks the
// driver and mode, notes the text mode and enters graphics. restorecrtmode goes back to text but
// stays initialised, so setgraphmode can return, while closegraph ends both. Errors wait in
// g.result until graphresult reads them. The setters change g.set, which each mode entry puts back
// to defaults.
State g;

}  // namespace detail

namespace {

using namespace detail;

// Line styles 0-3 as 16-pixel masks; 4 takes the caller's pattern.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

uint32_t Rd32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The header of one of our linked images, or false.
bool ImageHeader(const uint8_t* image, char kind, const char* name, uint32_t& size) {
  if (image[0] != 'Q' || image[1] != 'G' || image[2] != 'X' || image[3] != 0x1A) return false;
  if (image[4] != static_cast<uint8_t>(kind) || image[5] != 1) return false;
  char stored[9] = {};
  std::memcpy(stored, image + 6, 8);
  if (std::strcmp(stored, name) != 0) return false;
  size = Rd32(image + 16);
  return size >= detail::kImageHeader;
}

// Checks every glyph record of a font image against its size.
bool ParseFont(const uint8_t* image, const char* name, StrokeFont& font) {
  uint32_t size = 0;
  if (!ImageHeader(image, 'F', name, size)) return false;
  // The table is 256 two-byte offsets; it must fit before any is read.
  if (size < detail::kFontTable + 512) return false;
  const uint8_t* body = image + detail::kImageHeader;
  if (body[0] == 0 || body[1] == 0) return false;
  for (int code = 0; code < 256; ++code) {
    const uint32_t off = Rd16(image + detail::kFontTable + 2 * code);
    if (off == 0) continue;
    // A record is two bytes and then as many byte pairs as its second byte says: at offset 1000
    // with 10 pairs it ends at 1022. The first test keeps that second byte inside the image before
    // it is read.
    if (off + 2 > size || off + 2 + 2u * image[off + 1] > size) return false;
  }
  // Filled in only once every record has passed. The bytes aren't copied here, so the image must
  // outlive the font.
  font.image = image;
  font.size = size;
  font.num = body[0];
  font.den = body[1];
  font.capTop = static_cast<int8_t>(body[2]);
  font.descent = static_cast<int8_t>(body[3]);
  return true;
}

// Modes each driver offers on this machine; false when it has no such mode.
bool LookUpMode(int16_t driver, int16_t mode, ModeInfo& info) {
  switch (driver) {
    case CGA:
      // Every CGA mode is the 320 x 200 four-colour one; the machine has no
      // 640 x 200 mode, so the last mode takes palette 1 too.
      if (mode < 0 || mode > 4) return false;
      // Modes 0 to 3 take palette 0, 1, 0, 1; mode 4 is even but takes 1.
      info = {machine::kModeCga4, 320, 200, static_cast<uint8_t>(mode == 4 ? 1 : mode & 1)};
      return true;
    case EGA:
      if (mode != EGAHI) return false;
      info = {machine::kModeEga16, 640, 350, 1};
      return true;
    case VGA:
      if (mode == VGAMED) {
        info = {machine::kModeEga16, 640, 350, 1};
        return true;
      }
      if (mode == VGAHI) {
        info = {machine::kModeVga16, 640, 480, 1};
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool DriverRegistered(int16_t driver) {
  if (driver == CGA) return g.cgaRegistered;
  // One linked image serves both, so registering it allows either.
  if (driver == EGA || driver == VGA) return g.egaVgaRegistered;
  return false;
}

void ResetSettings() {
  // maxColour must already be that of the new mode: 3 or 15 becomes both drawing and fill colour.
  g.set = Settings{};
  g.set.colour = g.maxColour;
  g.set.fillColour = g.maxColour;
}

// Sets the BIOS mode of the chosen driver and mode; the screen is cleared.
void EnterMode() {
  machine::Machine& m = platform::M();
  m.SetVideoMode(g.info.bios);
  // Used as a mask as well as a limit, so it has to be all ones in binary.
  g.maxColour = g.info.bios == machine::kModeCga4 ? 3 : 15;
  if (g.info.bios == machine::kModeCga4) {
    m.SetCgaPalette(g.info.cgaPalette);
    m.SetCgaBackground(0);
  } else {
    for (int i = 0; i < 16; ++i)
      m.SetPaletteRegister(i, machine::kDefaultPaletteRegs[static_cast<size_t>(i)]);
  }
  g.inGraphics = true;
  g.machine = &m;
  ResetSettings();
}

}  // namespace

// --- set-up --------------------------------------------------------------------

void detectgraph(int16_t& driver, int16_t& mode) {
  Charge();
  mode = 0;
  if (!platform::Bound()) {
    driver = grNotDetected;
    g.result = grNotDetected;
    return;
  }
  switch (platform::M().config().adapter) {
    case machine::Adapter::Vga:
      driver = VGA, mode = VGAHI;
      break;
    case machine::Adapter::Ega:
      driver = EGA, mode = EGAHI;
      break;
    case machine::Adapter::Cga:
      driver = CGA, mode = CGAHI;
      break;
    case machine::Adapter::Hercules:
      // Reported as found, but DriverRegistered knows no such driver, so initgraph can't start it.
      driver = HERCMONO, mode = 0;
      break;
    case machine::Adapter::Mcga:
      driver = MCGA, mode = 5;
      break;
    case machine::Adapter::None:
      driver = grNotDetected;
      g.result = grNotDetected;
      break;
  }
}

int16_t registerbgidriver(const void* driver) {
  Charge();
  uint32_t size = 0;
  // The address is compared first, so a foreign pointer is never read.
  if (driver == CgaDriver && ImageHeader(CgaDriver, 'D', "CGA", size)) {
    g.cgaRegistered = true;
    return CGA;
  }
  if (driver == EgaVgaDriver && ImageHeader(EgaVgaDriver, 'D', "EGA/VGA", size)) {
    g.egaVgaRegistered = true;
    return EGA;
  }
  g.result = grInvalidDriver;
  return grInvalidDriver;
}

int16_t registerbgifont(const void* font) {
  Charge();
  // Only our own images are read: anything else may be shorter than a header.
  static const struct {
    const uint8_t* image;
    const char* name;
    uint16_t number;
  } kLinked[] = {{TriplexFont, "TRIP", TRIPLEX_FONT},
                 {LittFont, "LITT", SMALL_FONT},
                 {SansFont, "SANS", SANS_SERIF_FONT},
                 {ScriptFont, "TSCR", SCRIPT_FONT}};
  for (const auto& linked : kLinked) {
    if (font != linked.image) continue;
    StrokeFont parsed;
    if (!ParseFont(linked.image, linked.name, parsed)) break;
    g.fonts[linked.number] = parsed;
    return static_cast<int16_t>(linked.number);
  }
  g.result = grInvalidFont;
  return grInvalidFont;
}

void initgraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  Charge();
  if (!platform::Bound()) {
    // The error goes into the caller's driver too, so the variable must be set again before
    // another try.
    g.result = driver = grNotDetected;
    return;
  }
  if (driver == DETECT) {
    detectgraph(driver, mode);
    if (driver < 0) {
      g.result = driver = grNotDetected;
      return;
    }
  }
  if (driver < CGA || driver > TERMINAL) {
    g.result = driver = grInvalidDriver;
    return;
  }
  // Drivers are only ever linked in: one not registered would be a file.
  if (!DriverRegistered(driver)) {
    g.result = driver = grFileNotFound;
    return;
  }
  ModeInfo info;
  if (!LookUpMode(driver, mode, info)) {
    // Here driver keeps its value, unlike the other failures: only the mode was wrong.
    g.result = grInvalidMode;
    return;
  }
  machine::Machine& m = platform::M();
  if (!m.HasMode(info.bios)) {
    g.result = driver = grNotDetected;
    return;
  }
  // Taken only on the way in from text: a second initgraph while in graphics would otherwise lose
  // the text mode to go back to.
  if (!g.initialised || !g.inGraphics) {
    const uint8_t now = m.VideoMode();
    // Mode 7 is monochrome text; whatever else lies above kModeText is not a text mode to return
    // to, so kModeText takes its place.
    g.textMode = now <= machine::kModeText || now == 7 ? now : machine::kModeText;
  }
  // All the checks are behind, so a refused call leaves an earlier mode and its settings in force.
  g.initialised = true;
  g.driver = driver;
  g.mode = mode;
  g.info = info;
  EnterMode();
  g.result = grOk;
}

void setgraphmode(int16_t mode) {
  Charge();
  if (!platform::Bound() || !g.initialised) {
    g.result = grNoInitGraph;
    return;
  }
  ModeInfo info;
  if (!LookUpMode(g.driver, mode, info) || !platform::M().HasMode(info.bios)) {
    g.result = grInvalidMode;
    return;
  }
  // After restorecrtmode the program may have chosen another text mode, so it is noted afresh.
  if (!g.inGraphics) {
    const uint8_t now = platform::M().VideoMode();
    g.textMode = now <= machine::kModeText || now == 7 ? now : machine::kModeText;
  }
  g.mode = mode;
  g.info = info;
  EnterMode();
}

void restorecrtmode() {
  Charge();
  if (!platform::Bound() || !g.initialised || !g.inGraphics) return;
  if (!platform::M().SetVideoMode(g.textMode)) platform::M().SetVideoMode(machine::kModeText);
  // initialised stays set, which lets setgraphmode come back without initgraph.
  g.inGraphics = false;
}

void closegraph() {
  Charge();
  if (!g.initialised) return;
  if (g.inGraphics && platform::Bound()) {
    if (!platform::M().SetVideoMode(g.textMode)) platform::M().SetVideoMode(machine::kModeText);
  }
  // Cleared even when no machine is bound. Registered drivers and fonts stay, so initgraph can
  // follow directly.
  g.inGraphics = false;
  g.initialised = false;
}

int16_t graphresult() {
  Charge();
  const int16_t r = g.result;
  // Reading clears the error, so a second call gives grOk; keep the value if it's needed twice.
  g.result = grOk;
  return r;
}

const char* grapherrormsg(int16_t code) {
  Charge();
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found";
    case grInvalidDriver:
      return "Invalid device driver file";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grNoScanMem:
      return "Out of memory in scan fill";
    case grNoFloodMem:
      return "Out of memory in flood fill";
    case grFontNotFound:
      return "Font file not found";
    case grNoFontMem:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case grIOerror:
      return "Graphics I/O error";
    case grInvalidFont:
      return "Invalid font file";
    case grInvalidFontNum:
      return "Invalid font number";
    case -15:
      return "Invalid device number";
    case grInvalidVersion:
      return "Invalid version of file";
    default:
      return "Graphics error";
  }
}

// --- settings ------------------------------------------------------------------

int16_t getmaxx() {
  Charge();
  return static_cast<int16_t>(g.info.width > 0 ? g.info.width - 1 : 0);
}

int16_t getmaxy() {
  Charge();
  return static_cast<int16_t>(g.info.height > 0 ? g.info.height - 1 : 0);
}

uint16_t getmaxcolor() {
  Charge();
  return g.maxColour;
}

void setcolor(uint16_t colour) {
  Charge();
  // Wraps and doesn't clamp: 18 becomes 2 with 16 colours, and 4 becomes 0 with four.
  g.set.colour = colour & g.maxColour;
}

uint16_t getcolor() {
  Charge();
  return g.set.colour;
}

void setbkcolor(uint16_t colour) {
  Charge();
  // Masked with 15 even in the four-colour mode, where the background can still be any of sixteen.
  g.set.bkColour = colour & 15;
  if (!platform::Bound() || !g.initialised || !g.inGraphics) return;
  machine::Machine& m = platform::M();
  // The mode may have been changed outside the library; then the colour is only remembered.
  if (m.VideoMode() != g.info.bios) return;
  if (g.info.bios == machine::kModeCga4)
    m.SetCgaBackground(static_cast<uint8_t>(g.set.bkColour));
  else
    m.SetPaletteRegister(0, machine::kDefaultPaletteRegs[g.set.bkColour]);
}

uint16_t getbkcolor() {
  Charge();
  return g.set.bkColour;
}

void setfillstyle(uint16_t pattern, uint16_t colour) {
  Charge();
  // bar and fillellipse index a table of 12 patterns with this number, so nothing above 11 may be
  // stored.
  if (pattern > 11) {
    g.result = grError;
    return;
  }
  g.set.fillPattern = pattern;
  g.set.fillColour = colour & g.maxColour;
}

void setlinestyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  Charge();
  if (style > 4 || (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    g.result = grError;
    return;
  }
  g.set.lineStyle = style;
  // The caller's pattern counts only with style 4; the test above keeps the index within the four
  // masks.
  g.set.linePattern = style == 4 ? pattern : kLinePatterns[style];
  g.set.thickness = thickness;
}

void setwritemode(int16_t mode) {
  Charge();
  // Other operations are ignored without an error, though putimage takes them.
  if (mode == COPY_PUT || mode == XOR_PUT) g.set.writeMode = mode;
}

void ResetGraphics() {
  // Drops registrations and fonts along with the settings, but leaves the machine's video mode
  // alone.
  g = State{};
  ForgetGlyphs();
}

}  // namespace quinta::graph
