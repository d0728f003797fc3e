// The full-screen picture: run-length decoding, the four-colour mapping and
// packing, the palette, the colour cycling, the keys that end a picture, the
// files that are refused, and pictures written by other programs.
#include "presentation/pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/bios/bios.h"

namespace quinta::testing {
namespace {

using presentation::PcxDecoder;
using Bytes = std::vector<uint8_t>;

// A picture file: header (one plane of bytesPerLine), the pixel data, and a
// palette with its marker.
Bytes PcxFile(const Bytes& data, uint16_t bytesPerLine = 320, uint8_t planes = 1,
              const Bytes& palette = {}, uint8_t marker = 12) {
  Bytes f(128, 0);
  f[0] = 10;
  f[1] = 5;
  f[2] = 1;
  f[3] = 8;
  f[65] = planes;
  f[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
  f[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(marker);
  Bytes pal = palette;
  pal.resize(768, 0);
  f.insert(f.end(), pal.begin(), pal.end());
  return f;
}

Bytes Repeat(uint8_t v, size_t n) {
  return Bytes(n, v);
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lines made of one literal value each: 200 x 320 bytes.
Bytes PlainLines(uint8_t v) {
  return Repeat(v, 320 * 200);
}

class Decoder : public PresentationTest {
 protected:
  PcxDecoder& Open(const Bytes& data) {
    WriteDriveFile("P.PCZ", PcxFile(data));
    rt::Assign(d.file, "P.PCZ");
    EXPECT_EQ(rt::Reset(d.file), 0);
    rt::Seek(d.file, 128);
    return d;
  }
  PcxDecoder d{presentation::kCgaReadBuffer, presentation::kCgaLineBuffer};
};

TEST_F(Decoder, RunPastTheEndOfALineStartsTheNext) {
  Open(Repeat(7, 315) + Bytes{0xCA, 9} + Repeat(1, 315) + Repeat(2, 320));
  DecodePcxLine(d);
  EXPECT_EQ(d.carry, 5);
  EXPECT_EQ(d.line[314], 7);
  for (int x = 315; x < 320; ++x) EXPECT_EQ(d.line[x], 9) << x;
  DecodePcxLine(d);
  EXPECT_EQ(d.carry, 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(d.line[x], 9) << x;
  EXPECT_EQ(d.line[5], 1);
  EXPECT_EQ(d.line[319], 1);
  DecodePcxLine(d);
  EXPECT_EQ(d.line[0], 2);
}

TEST_F(Decoder, RunOfNothingSwallowsItsValue) {
  // C0h counts 0: its value byte AAh is dropped; C1h FFh is a single 255.
  Open(Bytes{0xC0, 0xAA, 5, 0xC1, 0xFF} + Repeat(6, 318));
  DecodePcxLine(d);
  EXPECT_EQ(d.line[0], 5);
  EXPECT_EQ(d.line[1], 255);
  EXPECT_EQ(d.line[2], 6);
  EXPECT_EQ(d.line[319], 6);
  EXPECT_EQ(d.carry, 0);
}

TEST_F(Decoder, LongestRunFromTheLastColumnFitsTheBuffer) {
  Open(Repeat(3, 319) + Bytes{0xFF, 4} + Repeat(8, 320));
  DecodePcxLine(d);
  EXPECT_EQ(d.carry, 62);
  EXPECT_EQ(d.line[319], 4);
  DecodePcxLine(d);
  EXPECT_EQ(d.line[61], 4);
  EXPECT_EQ(d.line[62], 8);
}

TEST_F(Decoder, RefillsAcrossTheReadBuffer) {
  // Line y holds the value y + 1: line 25 spans bytes 8000 to 8319 of the
  // pixel data, across the end of the first buffer.
  Bytes data;
  for (int y = 0; y < 30; ++y) data = data + Repeat(static_cast<uint8_t>(y + 1), 320);
  Open(data);
  for (int y = 0; y < 26; ++y) DecodePcxLine(d);
  EXPECT_EQ(d.line[191], 26);
  EXPECT_EQ(d.line[192], 26);
  EXPECT_EQ(d.line[319], 26);
  DecodePcxLine(d);
  EXPECT_EQ(d.line[0], 27);
}

TEST(CgaValue, KeepsFourValuesAndTheLowBitsOfTheRest) {
  const std::map<uint8_t, uint8_t> cases = {{0, 3},   {5, 2},   {251, 1}, {255, 0}, {1, 1},
                                            {2, 2},   {3, 3},   {4, 0},   {6, 2},   {254, 2},
                                            {253, 1}, {252, 0}, {7, 3}};
  for (auto [in, out] : cases) EXPECT_EQ(presentation::CgaValue(in), out) << int(in);
}

TEST_F(Decoder, StoreCgaLinePacksLeftmostHighAndInterlaces) {
  d.line.assign(d.line.size(), 255);  // value 0 everywhere
  d.line[0] = 0;
  d.line[1] = 5;
  d.line[2] = 251;
  d.line[3] = 255;
  d.line[319] = 1;
  const struct {
    int y;
    uint16_t offset;
  } lines[] = {{0, 0}, {1, 0x2000}, {2, 80}, {199, 0x2000 + 99 * 80}};
  for (auto [y, offset] : lines) {
    std::fill_n(bios::Memory(0xB800, 0), 0x4000, 0xEE);
    presentation::StoreCgaLine(d, y);
    EXPECT_EQ(bios::Peek(0xB800, offset), 0xE4) << y;  // 11 10 01 00
    EXPECT_EQ(bios::Peek(0xB800, offset + 1), 0x00) << y;
    EXPECT_EQ(bios::Peek(0xB800, offset + 79), 0x01) << y;
    EXPECT_EQ(bios::Peek(0xB800, offset + 80), 0xEE) << y;  // nothing beyond the line
  }
}

// Four-colour pixel (x, y) as the screen memory holds it.
uint8_t CgaPixel(machine::Machine& m, int x, int y) {
  const uint8_t b = m.Peek(0xB800, static_cast<uint16_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 4));
  return (b >> (6 - 2 * (x % 4))) & 3;
}

class Showing : public PresentationTest {
 protected:
  // Screen memory, palette and mode as the first key wait finds them.
  void CaptureAtFirstLook() {
    host.Do([this](machine::Machine& mm) {
      mode = mm.VideoMode();
      cga.assign(mm.Mem(0xB800, 0), mm.Mem(0xB800, 0) + 0x4000);
      vga.assign(mm.Mem(0xA000, 0), mm.Mem(0xA000, 0) + 64000);
      dac = mm.Dac();
      regs = mm.PaletteRegs();
      border = mm.Border();
    });
  }
  uint8_t mode = 0;
  Bytes cga, vga;
  std::array<std::array<uint8_t, 3>, 256> dac{};
  std::array<uint8_t, 16> regs{};
  uint8_t border = 0xFF;
};

// Pixels one by one: a value of C0h or more needs a run of one.
Bytes Encoded(const Bytes& pixels) {
  Bytes out;
  for (uint8_t v : pixels) {
    if (v >= 0xC0) out.push_back(0xC1);
    out.push_back(v);
  }
  return out;
}

// Every line: 251 up to x 317, then 5 at x 318 and 0 at x 319.
Bytes LastColumnLines() {
  Bytes line = Encoded(Repeat(251, 318) + Bytes{5, 0});
  Bytes all;
  for (int y = 0; y < 200; ++y) all = all + line;
  return all;
}

TEST_F(Showing, CgaPictureRepeatsColumn318AndCyclesUntilSpace) {
  WriteDriveFile("P.PCZ", PcxFile(LastColumnLines()));
  std::vector<std::pair<uint8_t, uint8_t>> seen;  // palette, background
  host.onLook = [&](machine::Machine& mm, machine::Look look) {
    if (look != machine::Look::Keyboard) return;
    if (mm.VideoMode() == 4) seen.emplace_back(mm.CgaPalette(), mm.CgaBackground());
  };
  for (int i = 0; i < 140; ++i) host.Do([](machine::Machine&) {});
  host.Do([](machine::Machine& mm) {
    for (int y : {0, 1, 199}) {
      EXPECT_EQ(CgaPixel(mm, 0, y), 1);
      EXPECT_EQ(CgaPixel(mm, 318, y), 2);
      EXPECT_EQ(CgaPixel(mm, 319, y), 2);  // 318's value, not its own 3
    }
  });
  // Keys that do not end it, an extended key whose scan code is 32 among them.
  host.Key(0x1E, 'a').Key(0x20, 0).Key(0x3B, 0).Key(0x1C, 10);
  host.Do([](machine::Machine& mm) { EXPECT_EQ(mm.VideoMode(), 4); });
  host.Key(0x39, ' ');
  presentation::ShowPictureCga("P.PCZ");

  EXPECT_TRUE(host.Done());
  EXPECT_EQ(m_->VideoMode(), 3);
  EXPECT_FALSE(m_->KeyWaiting());
  // One step per look: palette 0 with backgrounds 8-15, 0-15, then palette 1
  // with the same; steps 1-7 of each half change nothing.
  ASSERT_GE(seen.size(), 128u);
  for (size_t k = 0; k < 128; ++k) {
    const int i = static_cast<int>(k % 64);
    const uint8_t palette = i < 32 ? 0 : 1;
    const uint8_t bg = i % 32 > 7 ? i % 16 : (k < 8 ? 0 : 15);
    EXPECT_EQ(seen[k], std::make_pair(palette, bg)) << "step " << k;
  }
}

TEST_F(Showing, VgaPictureTakesThePaletteScaledAndStaysOn) {
  Bytes palette(768, 0);
  palette[3 * 251 + 0] = 255;
  palette[3 * 251 + 1] = 128;
  palette[3 * 251 + 2] = 3;
  WriteDriveFile("P.PCZ", PcxFile(LastColumnLines(), 320, 1, palette));
  for (int i = 0; i < 16; ++i) m_->SetPaletteRegister(i, 0x3F);
  CaptureAtFirstLook();
  host.Key(0x1E, 'a').Key(0x20, 0);  // neither ends it
  host.Do([](machine::Machine& mm) { EXPECT_EQ(mm.VideoMode(), 0x13); });
  host.Key(0x01, 27);
  presentation::ShowPictureVga("P.PCZ");

  EXPECT_TRUE(host.Done());
  EXPECT_EQ(m_->VideoMode(), 0x13);
  EXPECT_FALSE(m_->KeyWaiting());
  EXPECT_EQ(mode, 0x13);
  EXPECT_EQ(dac[251], (std::array<uint8_t, 3>{63, 32, 0}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(regs[i], i);
  EXPECT_EQ(border, 0);
  for (int y : {0, 1, 199}) {
    EXPECT_EQ(vga[y * 320 + 0], 251);
    EXPECT_EQ(vga[y * 320 + 318], 5);
    EXPECT_EQ(vga[y * 320 + 319], 5);
  }
}

TEST_F(Showing, VgaPictureWithoutMarkerKeepsTheDefaultColours) {
  Bytes palette(768, 200);
  WriteDriveFile("P.PCZ", PcxFile(PlainLines(1), 320, 1, palette, 0));
  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureVga("P.PCZ");
  EXPECT_EQ(dac, machine::DefaultDac());
  EXPECT_EQ(vga[0], 1);
}

TEST_F(Showing, VgaLineLengthFromTheHeader) {
  // Two planes of 160 bytes make lines of 320, decoded as one.
  WriteDriveFile("P.PCZ", PcxFile(Repeat(4, 320) + Repeat(9, 320 * 199), 160, 2));
  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureVga("P.PCZ");
  EXPECT_EQ(vga[319], 4);
  EXPECT_EQ(vga[320], 9);
}

// Files that must not be drawn: nothing changes and no key is taken.
struct Refused {
  const char* name;
  Bytes file;  // empty: no file at all
  bool vgaOnly;
};

class RefusedPicture : public Showing, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedPicture, ShowsNothingAndWaitsForNothing) {
  const Refused& r = GetParam();
  if (!r.file.empty()) WriteDriveFile("P.PCZ", r.file);
  for (bool inVga : {false, true}) {
    if (!inVga && r.vgaOnly) continue;
    m_->PushKey(0x1C, 13);
    if (inVga)
      presentation::ShowPictureVga("P.PCZ");
    else
      presentation::ShowPictureCga("P.PCZ");
    EXPECT_EQ(m_->VideoMode(), 3) << (inVga ? "vga" : "cga");
    EXPECT_EQ(m_->KeysWaiting(), 1) << (inVga ? "vga" : "cga");
    m_->FlushKeys();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPicture,
    ::testing::Values(Refused{"Missing", {}, false},
                      Refused{"ShorterThanHeader", Bytes(100, 1), false},
                      Refused{"ShorterThanHeaderAndPalette", Bytes(896, 1), false},
                      Refused{"LineLongerThanTheBuffer", PcxFile(PlainLines(1), 3940), true},
                      Refused{"PlanesTimesBytesTooLong", PcxFile(PlainLines(1), 1000, 4), true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Showing, LongestLineTheBufferHoldsIsShown) {
  WriteDriveFile("P.PCZ", PcxFile(PlainLines(7), 3939));
  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureVga("P.PCZ");
  EXPECT_EQ(mode, 0x13);
  EXPECT_EQ(vga[0], 7);
}

TEST_F(Showing, SmallestWholeFileDecodesOnlyWhatItHolds) {
  // No pixel data: the lines come from the palette's bytes and what the read
  // buffer held, never from beyond it.
  WriteDriveFile("P.PCZ", PcxFile({}, 320, 1, Repeat(2, 768)));
  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureVga("P.PCZ");
  EXPECT_EQ(mode, 0x13);
  EXPECT_EQ(vga[0], 12);  // the marker
  EXPECT_EQ(vga[1], 2);
}

TEST_F(Showing, NothingOnAnAdapterWithoutTheMode) {
  Boot(machine::Adapter::Hercules);
  WriteDriveFile("P.PCZ", PcxFile(PlainLines(1)));
  const Bytes text(m_->Mem(0xB800, 0), m_->Mem(0xB800, 0) + 4000);
  m_->PushKey(0x1C, 13);
  presentation::ShowPictureCga("P.PCZ");
  presentation::ShowPictureVga("P.PCZ");
  EXPECT_EQ(Bytes(m_->Mem(0xB800, 0), m_->Mem(0xB800, 0) + 4000), text);
  EXPECT_EQ(m_->KeysWaiting(), 1);
}

// --- pictures written by other programs -------------------------------------

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Writer {
  const char* name;
  const char* tool;
  const char* command;  // %s: the PPM, then the PCX
};

class OtherWriters : public Showing, public ::testing::WithParamInterface<Writer> {};

TEST_P(OtherWriters, DecodedPixelForPixel) {
  const Writer& w = GetParam();
  if (!Have(w.tool)) GTEST_SKIP() << w.tool << " is not installed";
  // 200 colours in bands of runs, noise and a pattern.
  std::array<std::array<uint8_t, 3>, 200> colours{};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (auto& c : colours) c = {next(), next(), next()};
  std::vector<std::array<uint8_t, 3>> image(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int k = y < 50 ? (x / 70) : y < 100 ? next() % 200 : (x * y / 13) % 200;
      image[y * 320 + x] = colours[k];
    }
  }
  const fs::path ppm = drive / "in.ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n320 200\n255\n";
    for (const auto& c : image) out.write(reinterpret_cast<const char*>(c.data()), 3);
  }
  char cmd[1024];
  std::snprintf(cmd, sizeof cmd, w.command, ppm.c_str(), (drive / "P.PCZ").c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;

  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureVga("P.PCZ");
  ASSERT_EQ(mode, 0x13);
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const auto& src = image[y * 320 + (x == 319 ? 318 : x)];
      const auto& shown = dac[vga[y * 320 + x]];
      const std::array<uint8_t, 3> want = {static_cast<uint8_t>(src[0] >> 2),
                                           static_cast<uint8_t>(src[1] >> 2),
                                           static_cast<uint8_t>(src[2] >> 2)};
      if (shown != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);

  // The four-colour way decodes the same values.
  const Bytes values = vga;
  CaptureAtFirstLook();
  host.Key(0x1C, 13);
  presentation::ShowPictureCga("P.PCZ");
  wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t b = cga[(y & 1) * 0x2000 + (y / 2) * 80 + x / 4];
      const uint8_t shown = (b >> (6 - 2 * (x % 4))) & 3;
      if (shown != presentation::CgaValue(values[y * 320 + x])) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OtherWriters,
    ::testing::Values(Writer{"ImageMagick", "convert", "convert '%s' -type palette 'PCX:%s'"},
                      Writer{"Netpbm", "ppmtopcx", "ppmtopcx -8bit '%s' > '%s' 2>/dev/null"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quinta::testing
