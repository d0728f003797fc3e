// Random play from the current position through the program's own turn, as
// a player with the rings on would click: a ringed cell and one end of the
// lines it shows blue, or now and then the tray and a free cell.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "board_screen.h"
#include "game/board.h"
#include "game/lines.h"
#include "game/turn.h"

namespace quinta::game::testing {

struct Cell {
  int16_t col, row;
};

inline constexpr int kTrayX = 544, kTrayY = 280;

// One turn, the rings of the play loop (ShowHelp) being up. Returns false
// when nothing can be played any more (no ringed cell, no spare token).
inline bool RandomTurn(std::mt19937& rng, TestHost& host) {
  std::vector<Cell> ringed, free;
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      if (occupied[c][r] != 0) continue;
      free.push_back({c, r});
      if (helpMark[c][r] == 1) ringed.push_back({c, r});
    }
  }
  const bool useSpare = spareTokens > 0 && (ringed.empty() || rng() % 6 == 0);
  if (useSpare) {
    if (free.empty()) return false;
    const Cell cell = free[rng() % free.size()];
    host.Click(kTrayX, kTrayY);
    ClickCellOf(host, cell.col, cell.row);
  } else {
    if (ringed.empty()) return false;
    const Cell cell = ringed[rng() % ringed.size()];
    ClickCellOf(host, cell.col, cell.row);
    // The turn shows the ends blue and waits: one end of one candidate.
    host.more = [&rng, &host] {
      const auto k = static_cast<int16_t>(1 + rng() % candidateCount);
      if (rng() % 2 == 0) {
        ClickCellOf(host, startCol[k], startRow[k]);
      } else {
        ClickCellOf(host, endCol[k], endRow[k]);
      }
      host.more = nullptr;
    };
  }
  PlayTurn();
  host.more = nullptr;
  return true;
}

// Plays on until nothing can be played; returns the number of turns.
inline int PlayOut(std::mt19937& rng, TestHost& host) {
  int turns = 0;
  for (;;) {
    ShowHelp();
    if (!RandomTurn(rng, host)) return turns;
    ++turns;
  }
}

}  // namespace quinta::game::testing
