// The full-screen picture (".PCZ": 320 x 200, 8 bits a pixel, run-length
// encoded, 256-colour palette at the end), drawn straight into video memory
// in the four-colour mode with colour cycling or in the 256-colour mode.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/text.h"
#include "platform/runtime/runtime.h"

namespace quinta::presentation {

inline constexpr int kPcxHeaderSize = 128;
inline constexpr int kPcxPaletteSize = 768;
inline constexpr uint8_t kPcxPaletteMarker = 12;
inline constexpr int kPcxLongestRun = 63;
inline constexpr int kPictureLines = 200, kPictureColumns = 320;
inline constexpr size_t kCgaReadBuffer = 8192, kVgaReadBuffer = 4096;
inline constexpr size_t kCgaLineBuffer = 320 + kPcxLongestRun - 1;  // 382
inline constexpr size_t kVgaLineBuffer = 4001;
// The longest line the 256-colour way takes: what is left of its buffer once
// a run carried past the end has room.
inline constexpr int kVgaLongestLine = kVgaLineBuffer - (kPcxLongestRun - 1);  // 3939
// Header, palette marker and palette: the least a picture file can hold.
inline constexpr uint32_t kPcxSmallestFile = kPcxHeaderSize + 1 + kPcxPaletteSize;

// The state of one showing.
struct PcxDecoder {
  rt::DataFile file;
  std::vector<uint8_t> readBuffer;
  size_t readPos = 0;
  uint8_t lastByte = 0;
  int16_t carry = 0;
  std::vector<uint8_t> line;
  int32_t lineLength = kPictureColumns;

  PcxDecoder(size_t readSize, size_t lineSize)
      : readBuffer(readSize, 0), readPos(readSize), line(lineSize, 0) {}
};

void NextPcxByte(PcxDecoder& d);
void DecodePcxLine(PcxDecoder& d);
// Maps and packs d.line into line y of the four-colour screen at B800h.
void StoreCgaLine(PcxDecoder& d, int y);
// The file's palette into the DAC (when its marker is there); the file is
// left at the start of the pixel data.
void LoadVgaPalette(PcxDecoder& d);
// The four-colour value a picture value shows as.
uint8_t CgaValue(uint8_t value);

// Both return at once, showing nothing and waiting for nothing, when the
// file cannot be opened, is shorter than a header and a palette, asks for a
// line longer than the decoder holds, or the adapter lacks the mode.
void ShowPictureCga(std::string_view fileName);
void ShowPictureVga(std::string_view fileName);

// The start and closing picture of the language: in English "QUINTAEN.PCZ"
// where it opens, else the French "QUINTA.PCZ".
library::ShortText StartPictureName();

}  // namespace quinta::presentation
