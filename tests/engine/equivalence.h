// The same random game played by the game's own routines and by the rules
// engine: after every move the two must agree on everything a player could
// tell apart.
#pragma once

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/position.h"
#include "game/board.h"
#include "game/lines.h"
#include "machine/machine.h"
#include "platform/graphics/graph.h"
#include "support/machine_rig.h"

namespace quinta::engine_testing {

// The game's routines draw as they go: a machine on the game's screen, with
// no drive and no host (the long run is a program of its own).
class GameScreen : public testing::MachineRig {
 public:
  GameScreen() {
    withDrive = false;
    withHost = false;
    Boot(machine::Adapter::Ega);
    graph::registerbgidriver(graph::EgaVgaDriver);
    int16_t driver = graph::EGA, mode = graph::EGAHI;
    graph::initgraph(driver, mode, "");
    game::backgroundColour = 1;
    game::SetUpTray();
  }
};

struct Tally {
  int games = 0, lines = 0, spares = 0, captures = 0, choices = 0;
};

inline int gameCaptures = 0;
inline void CountGameCapture() {
  ++gameCaptures;
}

// Differences between the game's board and the engine's position, or "".
inline std::string Compare(const engine::Position& p) {
  using namespace game;
  std::ostringstream out;
  for (int16_t c = 0; c < kBoardSize && out.tellp() == 0; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      const int cell = engine::CellIndex(c, r);
      bool links = true;
      for (int d = 0; d < 4; ++d) links &= (linkUsed[c][r][d] == 1) == p.LinkUsed(cell, d);
      if ((occupied[c][r] == 1) != p.Occupied(cell) || (pinkPawn[c][r] == 1) != p.PinkPawn(cell) ||
          !links || useCount[c][r] != p.UseCount(cell)) {
        out << "cell " << c << "," << r << " differs";
        break;
      }
      // The game rings a cell where its search would accept a token.
      if (occupied[c][r] == 0 && CellIsPlayable(c, r) != p.IsPlayable(cell)) {
        out << "playable " << c << "," << r << " differs";
        break;
      }
    }
  }
  if (score != p.Score()) out << " score " << score << " vs " << p.Score();
  if (spareTokens != p.SpareTokens()) out << " spares " << spareTokens << " vs " << p.SpareTokens();
  return out.str();
}

// One game from the start, choices drawn from rng: a ringed cell and one of
// its lines as the player would click them, or now and then a spare token
// on any free cell. Returns "" or the first difference.
inline std::string PlayEquivalentGame(std::mt19937& rng, Tally& tally) {
  using namespace game;
  if (helpShown) HideHelp();
  ResetBoard();
  LayStartingPosition();
  engine::Position p = engine::Position::Start();
  ++tally.games;
  for (int move = 0;; ++move) {
    const std::string diff = Compare(p);
    if (!diff.empty()) return "move " + std::to_string(move) + ": " + diff;
    ShowHelp();
    std::vector<int> ringed;
    for (int16_t c = 0; c < kBoardSize; ++c)
      for (int16_t r = 0; r < kBoardSize; ++r)
        if (helpMark[c][r] == 1 && occupied[c][r] == 0) ringed.push_back(engine::CellIndex(c, r));
    // The line moves of the engine are the candidates of the ringed cells.
    engine::MoveList moves;
    p.Moves(moves);
    int lineMoves = 0;
    for (engine::Move m : moves) lineMoves += !m.spare();
    int candidates = 0;
    for (int cell : ringed) candidates += static_cast<int>(p.Candidates(cell).size());
    if (lineMoves != candidates || lineMoves != p.LineMoveCount())
      return "move " + std::to_string(move) + ": line moves differ";

    if (spareTokens > 0 && (ringed.empty() || rng() % 5 == 0)) {
      std::vector<int> free;
      for (int cell = 0; cell < engine::kCells; ++cell)
        if (!p.Occupied(cell)) free.push_back(cell);
      if (free.empty()) break;
      const int cell = free[rng() % free.size()];
      const auto c = static_cast<int16_t>(engine::ColOf(cell)),
                 r = static_cast<int16_t>(engine::RowOf(cell));
      if (!p.IsLegal(engine::Move::OfSpare(cell))) return "spare refused";
      PutSpareToken(c, r);
      RemoveSpareToken();
      p.Play(engine::Move::OfSpare(cell));
      ++tally.spares;
      continue;
    }
    if (ringed.empty()) {
      HideHelp();
      if (moves.size != 0) return "engine has moves at the end";
      if (!p.RulesOver()) return "engine goes on at the end";
      break;
    }
    const int cell = ringed[rng() % ringed.size()];
    const auto c = static_cast<int16_t>(engine::ColOf(cell)),
               r = static_cast<int16_t>(engine::RowOf(cell));
    const std::vector<int> lines = p.Candidates(cell);
    if (!FindLinesThrough(c, r)) return "game refuses a ringed cell";
    if (static_cast<int>(lines.size()) != candidateCount) return "candidate counts differ";
    for (int16_t n = 1; n <= candidateCount; ++n) {
      const engine::Line& l = engine::Geo().lines[lines[n - 1]];
      if (engine::CellIndex(startCol[n], startRow[n]) != l.cells[0] ||
          engine::CellIndex(endCol[n], endRow[n]) != l.cells[4] || direction[n] != l.dir)
        return "candidate " + std::to_string(n) + " differs";
    }
    // The player clicks the end of the chosen line that is not the new
    // token; that end names it alone.
    const auto k = static_cast<int16_t>(1 + rng() % candidateCount);
    const bool startIsCell = startCol[k] == c && startRow[k] == r;
    const int16_t chosen = FindCandidateByEnd(startIsCell ? endCol[k] : startCol[k],
                                              startIsCell ? endRow[k] : startRow[k]);
    if (chosen != k) return "an end does not name its line";
    tally.choices += candidateCount > 1;
    HideHelp();
    PutToken(c, r);
    for (int16_t n = 1; n <= candidateCount; ++n) {
      PutToken(startCol[n], startRow[n]);
      PutToken(endCol[n], endRow[n]);
    }
    PutToken(c, r);
    const int capturesBefore = gameCaptures;
    CommitLine(chosen, &CountGameCapture);
    ++score;
    tally.captures += gameCaptures - capturesBefore;
    const engine::Line& l = engine::Geo().lines[lines[k - 1]];
    int pos = 0;
    while (l.cells[pos] != cell) ++pos;
    const engine::Move m = engine::Move::OfLine(lines[k - 1], pos);
    if (!p.IsLegal(m)) return "engine refuses the line";
    p.Play(m);
    ++tally.lines;
  }
  const std::string diff = Compare(p);
  return diff.empty() ? "" : "end: " + diff;
}

}  // namespace quinta::engine_testing
