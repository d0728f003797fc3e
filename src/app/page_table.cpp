// The page's view of the high-score table: it reads and merges the file's
// bytes through the program's own reader and merge, so that the table has one
// layout and one rule for two games, whichever side applies them. These run
// while the program sleeps; its own table in memory is left as it was.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "game/highscores.h"

namespace {

using quinta::game::highScores;
using quinta::game::kHighScoreCount;
using quinta::game::kHighScoreEntrySize;
using quinta::game::kHighScoreFileSize;
using Table = std::array<uint8_t, kHighScoreFileSize>;

// Three tables in from the page, one out.
std::array<Table, 3> in;
Table out;

class KeepProgramTable {
 public:
  ~KeepProgramTable() { highScores = kept_; }

 private:
  decltype(highScores) kept_ = highScores;
};

// clang-format off
EM_JS(void, page_table_entry, (int place, const uint8_t* name, int length, int points), {
  Module.page.tableEntry(place, HEAPU8.slice(name, name + length), points);
});
// clang-format on

std::span<const uint8_t> In(int which, int size) {
  return std::span(in[static_cast<size_t>(which)].data(),
                   static_cast<size_t>(std::clamp(size, 0, kHighScoreFileSize)));
}

}  // namespace

extern "C" {

// Where the page puts the tables it hands over: three of 360 bytes.
EMSCRIPTEN_KEEPALIVE uint8_t* quinta_table_in() {
  return in[0].data();
}

// The entries of the table in the first buffer, as the program reads the
// file, each one handed to the page; an empty entry is no entry.
EMSCRIPTEN_KEEPALIVE void quinta_table_read(int size) {
  const KeepProgramTable keep;
  quinta::game::SetHighScoresFromBytes(In(0, size));
  for (int k = 1; k <= kHighScoreCount; ++k) {
    const auto& e = highScores[k];
    if (e.nameLength == 0 && e.points == 0) continue;
    page_table_entry(k, reinterpret_cast<const uint8_t*>(e.nameChars.data()), e.nameLength,
                     e.points);
  }
}

// A tab's save against the table stored meanwhile by another: `base` is the
// table the tab last had in common with the storage, `mine` the one its game
// saved since. The entry the game put in goes into the stored table as the
// program's own save puts it into a file another game changed. Returns the
// table to store, or null when the stored one stands as it is.
EMSCRIPTEN_KEEPALIVE const uint8_t* quinta_table_merge(int baseSize, int mineSize, int storedSize) {
  const KeepProgramTable keep;
  Table base{}, mine{};
  const auto baseIn = In(0, baseSize), mineIn = In(1, mineSize);
  std::copy(baseIn.begin(), baseIn.end(), base.begin());
  std::copy(mineIn.begin(), mineIn.end(), mine.begin());
  // An empty file is one that was missing: the tab's table stands.
  if (storedSize <= 0) {
    out = mine;
    return out.data();
  }
  int16_t place = 0;
  for (int k = 1; k <= kHighScoreCount && place == 0; ++k) {
    const size_t at = static_cast<size_t>(kHighScoreEntrySize) * static_cast<size_t>(k - 1);
    if (std::memcmp(&base[at], &mine[at], kHighScoreEntrySize) != 0)
      place = static_cast<int16_t>(k);
  }
  if (place == 0) return nullptr;
  quinta::game::SetHighScoresFromBytes(mine);
  if (!quinta::game::MergeWithFile(place, In(2, storedSize))) return nullptr;
  out = quinta::game::HighScoreBytes();
  return out.data();
}

}  // extern "C"
