#include "presentation/pictures.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/bios/bios.h"
#include "platform/crt/crt.h"
#include "settings/answers.h"
#include "settings/settings.h"
#include "settings/texts.h"

namespace quinta::presentation {

namespace {

void SetMode(uint16_t mode) {
  bios::Regs r;
  r.ax = mode;
  bios::Int10(r);
}

// The BIOS keeps the mode in effect at 0040:0049; an adapter without the
// mode leaves it unchanged.
bool InMode(uint8_t mode) {
  return bios::Peek(0x40, 0x49) == mode;
}

void SelectCgaPalette(uint8_t palette) {
  bios::Regs r;
  r.ax = 0x0B00;
  r.bx = static_cast<uint16_t>(0x0100 | palette);
  bios::Int10(r);
}

void SetCgaBackground(uint8_t colour) {
  bios::Regs r;
  r.ax = 0x0B00;
  r.bx = colour;
  bios::Int10(r);
}

// Opens the picture for reading and checks that it can hold a header and a
// palette; a file that cannot is treated as missing, so nothing is ever
// decoded from bytes it does not have.
bool OpenPicture(rt::DataFile& file, std::string_view fileName) {
  rt::Assign(file, fileName);
  const uint8_t mode = rt::FileMode;
  rt::FileMode = 0;
  const int16_t opened = rt::Reset(file);
  rt::FileMode = mode;
  if (opened != 0) return false;
  uint32_t size = 0;
  if (rt::FileSize(file, size) != 0 || size < kPcxSmallestFile) {
    rt::Close(file);
    return false;
  }
  return true;
}

// A key read with the console; the second byte of an extended key is taken
// with it, so that a scan code never passes for Enter, Esc or Space.
uint8_t ReadPictureKey() {
  const uint8_t k = crt::ReadKey();
  if (k == 0) crt::ReadKey();
  return k;
}

bool EndsPicture(uint8_t k) {
  return k == 13 || k == 27 || k == 32;
}

}  // namespace

void NextPcxByte(PcxDecoder& d) {
  if (d.readPos == d.readBuffer.size()) {
    // A short read at the end keeps what the buffer held before.
    uint16_t got = 0;
    rt::BlockRead(d.file, d.readBuffer, got);
    d.readPos = 0;
  }
  d.lastByte = d.readBuffer[d.readPos];
  ++d.readPos;
}

void DecodePcxLine(PcxDecoder& d) {
  int32_t count = d.carry;
  if (d.carry != 0) std::fill_n(d.line.begin(), d.carry, d.lastByte);
  while (count < d.lineLength) {
    NextPcxByte(d);
    if (d.lastByte >= 0xC0) {
      const int n = d.lastByte & 0x3F;
      NextPcxByte(d);
      std::fill_n(d.line.begin() + count, n, d.lastByte);
      count += n;
    } else {
      d.line[count] = d.lastByte;
      ++count;
    }
  }
  d.carry = static_cast<int16_t>(count - d.lineLength);
}

uint8_t CgaValue(uint8_t value) {
  switch (value) {
    case 0:
      return 3;
    case 5:
      return 2;
    case 251:
      return 1;
    case 255:
      return 0;
    default:
      return value & 3;
  }
}

void StoreCgaLine(PcxDecoder& d, int y) {
  std::array<uint8_t, kPictureColumns / 4> packed{};
  for (int k = 0; k < kPictureColumns / 4; ++k) {
    packed[k] =
        static_cast<uint8_t>(CgaValue(d.line[4 * k]) << 6 | CgaValue(d.line[4 * k + 1]) << 4 |
                             CgaValue(d.line[4 * k + 2]) << 2 | CgaValue(d.line[4 * k + 3]));
  }
  const auto offset = static_cast<uint16_t>((y & 1) * 0x2000 + (y / 2) * 80);
  std::copy(packed.begin(), packed.end(), bios::Memory(0xB800, offset));
}

void LoadVgaPalette(PcxDecoder& d) {
  static constexpr std::array<uint8_t, 17> kIdentity = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                        9, 10, 11, 12, 13, 14, 15, 0};
  bios::Regs r;
  r.ax = 0x1002;
  r.table = kIdentity.data();
  bios::Int10(r);

  std::array<uint8_t, 1 + kPcxPaletteSize> tail{};
  uint32_t size = 0;
  rt::FileSize(d.file, size);
  uint16_t got = 0;
  rt::Seek(d.file, size - tail.size());
  rt::BlockRead(d.file, tail, got);
  rt::Seek(d.file, kPcxHeaderSize);
  if (got != tail.size() || tail[0] != kPcxPaletteMarker) return;

  std::array<uint8_t, kPcxPaletteSize> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = tail[i + 1] >> 2;
  r = {};
  r.ax = 0x1012;
  r.bx = 0;
  r.cx = 256;
  r.table = dac.data();
  bios::Int10(r);
}

void ShowPictureCga(std::string_view fileName) {
  PcxDecoder d(kCgaReadBuffer, kCgaLineBuffer);
  if (!OpenPicture(d.file, fileName)) return;
  SetMode(0x0004);
  // Without the mode (a monochrome card) the picture would land in memory
  // nobody sees, or on the text screen, behind a wait for a key.
  if (!InMode(0x04)) {
    rt::Close(d.file);
    return;
  }
  SelectCgaPalette(0);
  rt::Seek(d.file, kPcxHeaderSize);
  d.carry = 0;
  d.lineLength = kPictureColumns;
  for (int y = 0; y < kPictureLines; ++y) {
    DecodePcxLine(d);
    d.line[319] = d.line[318];
    StoreCgaLine(d, y);
  }
  rt::Close(d.file);

  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Continue));
  for (int i = 0;;) {
    if (i == 0) {
      SelectCgaPalette(0);
    } else if (i == 32) {
      SelectCgaPalette(1);
    } else if (i % 32 > 7) {
      SetCgaBackground(static_cast<uint8_t>(i % 16));
    }
    i = (i + 1) % 64;
    if (crt::KeyPressed() && EndsPicture(ReadPictureKey())) break;
  }
  SelectCgaPalette(0);
  SetCgaBackground(0);
  SetMode(0x0003);
}

library::ShortText StartPictureName() {
  const library::ShortText french = settings::ProgramName + ".PCZ";
  if (settings::CurrentLanguage != settings::Language::English) return french;
  const library::ShortText english = settings::ProgramName + "EN.PCZ";
  rt::DataFile probe;
  if (!OpenPicture(probe, english.view())) return french;
  rt::Close(probe);
  return english;
}

void ShowPictureVga(std::string_view fileName) {
  PcxDecoder d(kVgaReadBuffer, kVgaLineBuffer);
  if (!OpenPicture(d.file, fileName)) return;
  std::array<uint8_t, kPcxHeaderSize> header{};
  uint16_t got = 0;
  rt::BlockRead(d.file, header, got);
  // Refused rather than clipped: a line this long is no picture of ours, and
  // clipping would still show a picture decoded at the wrong width.
  const uint16_t lineLength = static_cast<uint16_t>(header[65] * (header[66] | header[67] << 8));
  if (got != header.size() || lineLength > kVgaLongestLine) {
    rt::Close(d.file);
    return;
  }
  d.carry = 0;
  d.readPos = d.readBuffer.size();
  SetMode(0x0013);
  if (!InMode(0x13)) {
    rt::Close(d.file);
    return;
  }
  LoadVgaPalette(d);
  d.lineLength = lineLength;
  for (int y = 0; y < kPictureLines; ++y) {
    DecodePcxLine(d);
    d.line[319] = d.line[318];
    std::copy_n(d.line.begin(), kPictureColumns,
                bios::Memory(0xA000, static_cast<uint16_t>(y * kPictureColumns)));
  }
  rt::Close(d.file);
  const rt::AskingScope asking(settings::AnswersFor(settings::Asked::Continue));
  while (!EndsPicture(ReadPictureKey())) {
  }
}

}  // namespace quinta::presentation
