// The high-score file reader: whatever the file holds, the table stays
// twenty entries with names of at most 15 characters, and writing it back
// gives a file that reads as the same table.
#include "fuzz/harness.h"
#include "game/highscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quinta;
  fuzz::Scratch s;
  s.Put("QUINTA.HSC", data, size);
  fuzz::Guarded([] {
    game::LoadHighScores();
    for (int i = 1; i <= game::kHighScoreCount; ++i) {
      if (game::highScores[i].nameLength > game::kMaxNameLength) __builtin_trap();
    }
    const auto bytes = game::HighScoreBytes();
    game::SetHighScoresFromBytes(bytes);
    if (game::HighScoreBytes() != bytes) __builtin_trap();
  });
  return 0;
}
