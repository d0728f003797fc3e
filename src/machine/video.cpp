// The video card: its modes, memory, palettes and the frame a host shows.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/memory_map.h"
#include "machine/textfont.h"

namespace quinta::machine {

// Keeps the state of an emulated video card and turns it into pictures. SetVideoMode resets
// palettes, cursor and the memory of the chosen mode; the setters then alter single registers,
// masking colour values to the bits the card holds, and mark the video as changed. IndexedFrame
// reads that state afresh on each call and yields one palette index per pixel plus a colour table,
// which Frame expands to RGB. Text, CGA and 256-colour pixels live in ram_, while the 16-colour
// modes use planes_.
const std::array<std::array<uint8_t, 3>, 16> kStandardColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Register values in EgaColour's bit layout that give back the standard colours. Entry 6 is 20,
// not 6: bits 2 and 4 make red 0xAA and green 0x55, which is brown.
const std::array<uint8_t, 16> kDefaultPaletteRegs = {0,  1,  2,  3,  4,  5,  20, 7,
                                                     56, 57, 58, 59, 60, 61, 62, 63};

// Bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add 0x55 to the same three. So 56
// sets only the weak bits and gives dark grey, 0x55 in each component.
std::array<uint8_t, 3> EgaColour(uint8_t v) {
  auto comp = [v](int primary, int secondary) -> uint8_t {
    return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
  };
  return {comp(2, 5), comp(1, 4), comp(0, 3)};
}

std::array<std::array<uint8_t, 3>, 256> DefaultDac() {
  std::array<std::array<uint8_t, 3>, 256> dac{};
  for (int i = 0; i < 16; ++i) {
    // DAC components have six bits, so 0xAA becomes 42 and 0xFF becomes 63.
    for (int c = 0; c < 3; ++c) dac[i][c] = kStandardColours[i][c] >> 2;
  }
  static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Three intensities, each with three saturations of a 24-step hue circle
  // (blue, magenta, red, yellow, green, cyan, back to blue).
  static constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  // Nine rows of 24 hues fill entries 32 to 247.
  int n = 32;
  for (const auto& v : kLevels) {
    for (int i = 0; i < 24; ++i) {
      uint8_t r, g, b;
      // One component moves at a time while the other two rest at v[0] or v[4]. Red climbs for i 0
      // to 4, from blue to magenta; then blue falls through v[3], v[2], v[1] and reaches v[0] at i
      // = 8, which is pure red.
      if (i < 5) {
        r = v[i], g = v[0], b = v[4];
      } else if (i < 8) {
        r = v[4], g = v[0], b = v[8 - i];
      } else if (i < 13) {
        r = v[4], g = v[i - 8], b = v[0];
      } else if (i < 16) {
        r = v[16 - i], g = v[4], b = v[0];
      } else if (i < 21) {
        r = v[0], g = v[4], b = v[i - 16];
      } else {
        r = v[0], g = v[24 - i], b = v[4];
      }
      dac[n++] = {r, g, b};
    }
  }
  return dac;  // 248-255 stay black
}

// SetVideoMode relies on this to refuse modes the adapter lacks; text is accepted for each adapter
// listed.
bool Machine::HasMode(uint8_t mode) const {
  switch (config_.adapter) {
    case Adapter::Vga:
      return mode == kModeText || mode == kModeCga4 || mode == kModeEga16 || mode == kModeVga16 ||
             mode == kModeVga256;
    case Adapter::Ega:
      return mode == kModeText || mode == kModeCga4 || mode == kModeEga16;
    case Adapter::Cga:
      return mode == kModeText || mode == kModeCga4;
    case Adapter::Mcga:
      return mode == kModeText || mode == kModeCga4 || mode == kModeVga256;
    case Adapter::Hercules:
    case Adapter::None:
      return mode == kModeText;
  }
  return false;
}

bool Machine::SetVideoMode(uint8_t mode) {
  // Refused before anything is touched, so a failed call leaves the current mode and screen
  // intact.
  if (!HasMode(mode)) return false;
  // Must be set before the switch below, since ScreenWidth and ScreenHeight size the planes from
  // mode_.
  mode_ = mode;
  paletteRegs_ = kDefaultPaletteRegs;
  border_ = 0;
  cgaPalette_ = 1;
  cgaBackground_ = 0;
  if (config_.adapter == Adapter::Vga || config_.adapter == Adapter::Mcga) dac_ = DefaultDac();
  // Only the 16-colour modes allocate planes again; in the others they stay empty.
  planes_.clear();
  cursorCol_ = cursorRow_ = 0;
  std::memset(&ram_[kBdaCursorPos], 0, 16);
  blink_ = true;
  ram_[kBdaMode] = mode;
  ram_[kBdaColumns] = mode == kModeText ? 80 : mode == kModeCga4 || mode == kModeVga256 ? 40 : 80;
  // The column count is a 16-bit word, low byte first, so its high byte is cleared here.
  ram_[kBdaColumns + 1] = 0;

  switch (mode) {
    case kModeText: {
      // Through a pointer of its own, so that the loop is a block fill.
      uint8_t* text = &ram_[kTextMem];
      // Clears the whole 32 KB window, not just the 4000 bytes on screen, to blanks in light grey
      // on black.
      for (uint32_t i = 0; i < 0x8000; i += 2) {
        text[i] = ' ';
        text[i + 1] = 0x07;
      }
      const bool ega = config_.adapter == Adapter::Ega || config_.adapter == Adapter::Hercules;
      const bool cga = config_.adapter == Adapter::Cga;
      const uint8_t height = cga ? 8 : ega ? 14 : 16;
      charGenHeight_ = ega ? 14 : 16;
      cursorStart_ = static_cast<uint8_t>(height - 3);
      cursorEnd_ = static_cast<uint8_t>(height - 2);
      SetCharHeight(height);
      ram_[kBdaRows] = 24;
      break;
    }
    case kModeCga4:
      // 16 KB covers both the even and the odd row banks that IndexedFrame reads.
      std::memset(&ram_[kTextMem], 0, 0x4000);
      SetCharHeight(8);
      break;
    case kModeEga16:
    case kModeVga16:
      // One byte per pixel, holding the colour number in its low four bits.
      planes_.assign(static_cast<size_t>(ScreenWidth()) * ScreenHeight(), 0);
      SetCharHeight(mode == kModeEga16 ? 14 : 16);
      ram_[kBdaRows] = mode == kModeEga16 ? 24 : 29;
      break;
    case kModeVga256:
      std::memset(&ram_[kVga256Mem], 0, 320 * 200);
      SetCharHeight(8);
      break;
    default:
      break;
  }
  MarkVideoChanged();
  return true;
}

void Machine::SetCursor(int col, int row) {
  cursorCol_ = col;
  cursorRow_ = row;
  MarkVideoChanged();
}

void Machine::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
  MarkVideoChanged();
}

void Machine::SetBlink(bool on) {
  blink_ = on;
  MarkVideoChanged();
}

void Machine::SetCharGenHeight(int lines) {
  charGenHeight_ = lines;
  MarkVideoChanged();
}

void Machine::SetPaletteRegister(int index, uint8_t value) {
  // The index wraps at 16 rather than running past the array, and the value keeps the six bits
  // EgaColour uses.
  paletteRegs_[static_cast<size_t>(index & 15)] = value & 0x3F;
  MarkVideoChanged();
}

void Machine::SetBorder(uint8_t value) {
  border_ = value & 0x3F;
  MarkVideoChanged();
}

void Machine::SetDacColour(int index, const std::array<uint8_t, 3>& rgb) {
  auto& entry = dac_[static_cast<size_t>(index & 255)];
  for (size_t c = 0; c < 3; ++c) entry[c] = rgb[c] & 0x3F;
  MarkVideoChanged();
}

void Machine::SetCgaPalette(uint8_t palette) {
  cgaPalette_ = palette & 1;
  MarkVideoChanged();
}

void Machine::SetCgaBackground(uint8_t colour) {
  cgaBackground_ = colour & 0x0F;
  MarkVideoChanged();
}

int Machine::ScreenWidth() const {
  switch (mode_) {
    case kModeCga4:
    case kModeVga256:
      return 320;
    case kModeEga16:
    case kModeVga16:
      return 640;
    default:
      // Text is 80 cells of 9 pixels across; the matching height of 400 is 25 rows of 16 lines.
      return 720;
  }
}

int Machine::ScreenHeight() const {
  switch (mode_) {
    case kModeCga4:
    case kModeVga256:
      return 200;
    case kModeEga16:
      return 350;
    case kModeVga16:
      return 480;
    default:
      return 400;
  }
}

util::RgbPicture Machine::Frame() const {
  IndexedPicture ip;
  IndexedFrame(ip);
  util::RgbPicture p;
  p.width = ip.width;
  p.height = ip.height;
  p.rgb.resize(ip.index.size() * 3);
  uint8_t* out = p.rgb.data();
  for (const uint8_t i : ip.index) {
    std::memcpy(out, ip.colours[i].data(), 3);
    out += 3;
  }
  return p;
}

// Fills the caller's picture in place, so its index buffer can be reused from frame to frame. The
// graphics modes return from within the switch; text falls out of it to the cell loop.
void Machine::IndexedFrame(IndexedPicture& p) const {
  p.width = ScreenWidth();
  p.height = ScreenHeight();
  // Every mode below writes every pixel.
  p.index.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  // Entries a mode does not set must be black: the 16-colour modes depend on that for index 16.
  p.colours = {};
  uint8_t* index = p.index.data();

  switch (mode_) {
    case kModeCga4: {
      // Index = the pixel's two bits, so that a new background changes one
      // colour and no pixel.
      static constexpr uint8_t kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
      const auto& pal = kPalettes[cgaPalette_ & 1];
      p.colours[0] = kStandardColours[cgaBackground_ & 15];
      for (size_t v = 1; v < 4; ++v) p.colours[v] = kStandardColours[pal[v - 1]];
      for (uint32_t y = 0; y < 200; ++y) {
        // Even rows start at the base and odd rows 0x2000 further on, 80 bytes each; row 3 is
        // therefore at 0x2000 + 80.
        const uint8_t* row = &ram_[kTextMem + (y & 1) * 0x2000 + (y >> 1) * 80];
        for (int b = 0; b < 80; ++b) {
          const uint8_t bits = row[b];
          // The leftmost pixel is in the top two bits: 0x1B gives 0, 1, 2, 3.
          for (int k = 0; k < 4; ++k) *index++ = static_cast<uint8_t>((bits >> (6 - 2 * k)) & 3);
        }
      }
      return;
    }
    case kModeEga16:
    case kModeVga16: {
      for (size_t i = 0; i < 16; ++i) p.colours[i] = EgaColour(paletteRegs_[i] & 63);
      // Pixels the planes do not hold show black, whatever colour 0 is.
      std::fill(p.index.begin(), p.index.end(), uint8_t{16});
      // Bounded by both buffers, so planes of another size are neither overread nor written past
      // the picture.
      const size_t n = std::min(planes_.size(), p.index.size());
      for (size_t i = 0; i < n; ++i) index[i] = planes_[i] & 15;
      return;
    }
    case kModeVga256: {
      for (size_t i = 0; i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
          const uint8_t v = dac_[i][c] & 63;
          // Repeating the top bits below widens six bits to the full eight: 63 becomes 255 and 32
          // becomes 130.
          p.colours[i][c] = static_cast<uint8_t>((v << 2) | (v >> 4));
        }
      }
      std::memcpy(index, &ram_[kVga256Mem], 320 * 200);
      return;
    }
    default:
      break;
  }

  // Text mode: 80 x 25 cells of 9 x 16 pixels, colours through the palette
  // registers as a VGA does.
  for (size_t i = 0; i < 16; ++i) p.colours[i] = EgaColour(paletteRegs_[i] & 63);
  // Both blinks follow machine time, so the same state at the same now_ gives the same picture.
  const bool blinkOff = blink_ && (now_ / kTextBlinkUs) % 2 == 1;
  // Bit 5 of the start line switches the cursor off.
  const bool cursorShown = (cursorStart_ & 0x20) == 0 && (now_ / kCursorBlinkUs) % 2 == 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint32_t cell = kTextMem + static_cast<uint32_t>(row * 80 + col) * 2;
      const uint8_t ch = ram_[cell];
      const uint8_t attr = ram_[cell + 1];
      const uint8_t fg = attr & 15;
      // With blinking on, attribute bit 7 means blink and leaves eight backgrounds; otherwise it
      // selects the bright ones. Attribute 0x9F has background 1 or 9 accordingly.
      const uint8_t bg = blink_ ? (attr >> 4) & 7 : attr >> 4;
      const bool hidden = blinkOff && (attr & 0x80);
      const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
      const bool cursorHere = cursorShown && row == cursorRow_ && col == cursorCol_;
      for (int y = 0; y < 16; ++y) {
        // A hidden cell loses its glyph but keeps its background, and the cursor can still show
        // over it.
        const uint8_t bits = hidden ? 0 : kTextFont8x16[ch][y];
        const bool cursorLine =
            cursorHere && y >= (cursorStart_ & 0x1F) && y <= (cursorEnd_ & 0x1F);
        uint8_t* out =
            index + static_cast<size_t>(row * 16 + y) * 720 + static_cast<size_t>(col) * 9;
        for (int x = 0; x < 9; ++x) {
          // The font is 8 pixels wide. The ninth column repeats the eighth for 0xC0 to 0xDF, so
          // that horizontal lines join across cells; elsewhere it is background.
          const int bit = x < 8 ? x : (lineGraphics ? 7 : -1);
          const bool on = cursorLine || (bit >= 0 && (bits & (0x80 >> bit)));
          *out++ = on ? fg : bg;
        }
      }
    }
  }
}

// Gives the raw character bytes from text memory, skipping attributes and converting nothing,
// whatever the current mode.
std::array<std::string, 25> Machine::TextRows() const {
  std::array<std::string, 25> rows;
  for (int r = 0; r < 25; ++r) {
    rows[r].resize(80);
    for (int c = 0; c < 80; ++c) rows[r][c] = static_cast<char>(ram_[kTextMem + (r * 80 + c) * 2]);
  }
  return rows;
}

}  // namespace quinta::machine
