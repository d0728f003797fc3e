// The page's encoder, without a compression library: the image data goes
// into stored deflate blocks. Larger files, the same pixels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "util/png.h"

namespace quinta::util {

namespace {

// Takes one table lookup a byte; the table is built on first use. The result lacks the final
// inversion, which Chunk applies.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Most significant byte first, the order PNG uses.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// type must hold at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::string EncodePng(int width, int height, const uint8_t* rgb, size_t size) {
  if (width <= 0 || height <= 0 || rgb == nullptr ||
      size != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return {};
  }
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw;  // each row after its filter byte (none)
  raw.reserve((row + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb + static_cast<size_t>(y) * row,
               rgb + static_cast<size_t>(y + 1) * row);
  }
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  // The Adler-32 sums that end a zlib stream, taken over the uncompressed bytes and reduced at
  // each step so that they cannot overflow.
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  // A stored block gives its length in 16 bits, hence the 65535. For 100000 bytes the blocks are
  // 65535 and 34465; the second is marked last, and its length 0x86A1 is written A1 86, then its
  // complement 5E 79. raw is never empty here, so there is always a last block.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n)), z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n)), z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  Put32(z, (b << 16) | a);

  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return {out.begin(), out.end()};
}

}  // namespace quinta::util
