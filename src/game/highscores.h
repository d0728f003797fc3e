// The table of the twenty best results, its ".HSC" file of 360 bytes, the
// name entry and the question for another game.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "library/keyboard.h"

namespace quinta::game {

inline constexpr int kHighScoreCount = 20;
inline constexpr int kHighScoreEntrySize = 18;
inline constexpr int kHighScoreFileSize = kHighScoreCount * kHighScoreEntrySize;  // 360
inline constexpr int kMaxNameLength = 15;

// One entry as the file holds it: the bytes of the name past its length are
// kept as they were, so a table written back is byte for byte what it read.
struct HighScoreEntry {
  uint8_t nameLength = 0;
  std::array<char, kMaxNameLength> nameChars{};
  int16_t points = 0;

  std::string_view playerName() const { return {nameChars.data(), nameLength}; }
  void SetPlayerName(std::string_view name);  // cut at 15
};

// Entries 1 (best) to 20; index 0 is not used.
extern std::array<HighScoreEntry, kHighScoreCount + 1> highScores;

// The table as file bytes, and back. A short image fills the entries it holds
// whole; the rest are empty. A name length above 15 reads as 15.
std::array<uint8_t, kHighScoreFileSize> HighScoreBytes();
void SetHighScoresFromBytes(std::span<const uint8_t> bytes);

void LoadHighScores();
// Puts the score in its place with the name "_" and returns that place, or
// 21 when it does not enter.
int16_t RankScore(int16_t points);
// True when the new entry at place p is not a repeat of the one below it.
bool TableChanged(int16_t p);
// Writes the table through a temporary file in the same folder renamed over
// the old one, or over the old one in place when the folder takes no new
// file; a read-only table is left alone. With the new entry's place (1..20),
// the entry goes into the table as the file holds it at that moment, so that
// another game's save in between is kept; the table in memory becomes the
// one saved. True when the file holds the table.
bool SaveHighScores(int16_t place = 0);
// Puts the entry at `place` into the table as the file holds it now (the
// save's merge with another game's table). False when the file then needs no
// change (the entry does not enter that table, or repeats the one below it).
bool MergeWithFile(int16_t place, std::span<const uint8_t> onDisk);
// Shows the table after a finished game, takes the name, saves, and returns
// the answer to the question: 13, 27, 'N' or 'O'.
library::KeyCode RecordHighScore();

}  // namespace quinta::game
