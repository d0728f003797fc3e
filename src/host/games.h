// The games folder of the drive: every game that ends is kept there as a
// record, and the folder is kept short.
#pragma once

#include <filesystem>
#include <string>

#include "machine/machine.h"

namespace quinta::host {

// The ordinary games kept beside those the high-score table holds.
inline constexpr int kKeptGames = 50;

// The record of `game` as the folder keeps it, dated `date` ("YYYY-MM-DD
// HH:MM:SS", UTC).
std::string GameRecordText(const machine::GameReport& game, const std::string& date);

// Writes the game into `drive`/games/ by the safe write, named after the
// time so that the names sort by date, then removes the oldest records that
// neither an entry of the table names (its name and score) nor the last
// kKeptGames others hold: the records are read through the folder as it was
// opened, and only when there are more than kKeptGames. False, with `error`
// set, when it is not kept.
bool KeepGame(const std::filesystem::path& drive, const machine::GameReport& game,
              std::string* error = nullptr);

}  // namespace quinta::host
