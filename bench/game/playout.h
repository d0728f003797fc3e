// Random legal play from the current position straight through the rule
// routines, as a player with help rings on would make it: a line on a
// ringed cell, or now and then a spare token. No mouse, no cursor: what the
// benchmarks measure is the rules' cost.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "game/board.h"
#include "game/lines.h"

namespace quinta::game::bench {

struct Cell {
  int16_t col, row;
};

// One turn, the rings of the play loop (ShowHelp) being up. Returns false
// when nothing can be played any more (no ringed cell, no spare token).
inline bool RandomTurn(std::mt19937& rng, CaptureSignal signal) {
  std::vector<Cell> ringed;
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      if (helpMark[c][r] == 1 && occupied[c][r] == 0) ringed.push_back({c, r});
    }
  }
  const bool useSpare = spareTokens > 0 && (ringed.empty() || rng() % 6 == 0);
  if (useSpare) {
    std::vector<Cell> free;
    for (int16_t c = 0; c < kBoardSize; ++c) {
      for (int16_t r = 0; r < kBoardSize; ++r) {
        if (occupied[c][r] == 0) free.push_back({c, r});
      }
    }
    if (free.empty()) return false;
    const Cell cell = free[rng() % free.size()];
    PutSpareToken(cell.col, cell.row);
    RemoveSpareToken();
    return true;
  }
  if (ringed.empty()) {
    HideHelp();
    return false;
  }
  const Cell cell = ringed[rng() % ringed.size()];
  if (!FindLinesThrough(cell.col, cell.row)) return false;
  HideHelp();
  PutToken(cell.col, cell.row);
  // The player clicks one end of one candidate; the first entry with that
  // end is the one committed.
  const auto k = static_cast<int16_t>(1 + rng() % candidateCount);
  const bool first = rng() % 2 == 0;
  const int16_t chosen =
      FindCandidateByEnd(first ? startCol[k] : endCol[k], first ? startRow[k] : endRow[k]);
  for (int16_t n = 1; n <= candidateCount; ++n) {
    PutToken(startCol[n], startRow[n]);
    PutToken(endCol[n], endRow[n]);
  }
  PutToken(cell.col, cell.row);
  CommitLine(chosen, signal);
  ++score;
  return true;
}

// Plays on until nothing can be played; returns the number of turns.
inline int PlayOut(std::mt19937& rng, CaptureSignal signal) {
  int turns = 0;
  for (;;) {
    ShowHelp();
    if (!RandomTurn(rng, signal)) return turns;
    ++turns;
  }
}

}  // namespace quinta::game::bench
