#include "game/lines.h"

#include "platform/graphics/graph.h"

namespace quinta::game {

int16_t startCol[kMaxCandidates + 1];
int16_t endCol[kMaxCandidates + 1];
int16_t startRow[kMaxCandidates + 1];
int16_t endRow[kMaxCandidates + 1];
int16_t stepCol[kMaxCandidates + 1];
int16_t stepRow[kMaxCandidates + 1];
int16_t direction[kMaxCandidates + 1];
int16_t candidateCount = 0;

bool helpShown = false;

bool LineIsFree(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir) {
  // The help pass runs this thousands of times: walk the flat grids by stride.
  const int s = Stride(dCol, dRow);
  const int16_t* cell = &occupied[col][row];
  const int sum = cell[0] + cell[s] + cell[2 * s] + cell[3 * s] + cell[4 * s];
  if (sum != 5) return false;
  const LinkGrid::Directions* link = &linkUsed[col][row];
  return (link[0][dir] | link[s][dir] | link[2 * s][dir] | link[3 * s][dir]) == 0;
}

void AddCandidate(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir) {
  if (candidateCount >= kMaxCandidates) return;  // cannot happen: 20 at most
  ++candidateCount;
  startCol[candidateCount] = col;
  startRow[candidateCount] = row;
  endCol[candidateCount] = static_cast<int16_t>(col + 4 * dCol);
  endRow[candidateCount] = static_cast<int16_t>(row + 4 * dRow);
  stepCol[candidateCount] = dCol;
  stepRow[candidateCount] = dRow;
  direction[candidateCount] = dir;
}

// Every window through a cell holds one of its two neighbours along the
// line; without either, no window of the direction can be full.
static bool NeighbourInLine(int16_t col, int16_t row, int16_t dCol, int16_t dRow) {
  return occupied[col - dCol][row - dRow] == 1 || occupied[col + dCol][row + dRow] == 1;
}

void CollectCandidates(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir) {
  if (!NeighbourInLine(col, row, dCol, dRow)) return;
  for (int16_t k = -4; k <= 0; ++k) {
    const int16_t c = static_cast<int16_t>(col + k * dCol);
    const int16_t r = static_cast<int16_t>(row + k * dRow);
    if (LineIsFree(c, r, dCol, dRow, dir)) AddCandidate(c, r, dCol, dRow, dir);
  }
}

// A free window through the cell is a run of five tokens around it with no
// used link between them: measure the run each way, at most four cells, and
// stop at the first gap (the grids hold 0 or 1).
static inline bool RunOfFiveThrough(const int16_t* cell, const LinkGrid::Directions* link, int s,
                                    Direction dir) {
  if (cell[0] != 1) return false;
  int after = 0;
  while (after < 4 && cell[(after + 1) * s] == 1 && link[after * s][dir] == 0) ++after;
  if (after == 4) return true;
  int before = 0;
  while (before < 4 - after && cell[-(before + 1) * s] == 1 && link[-(before + 1) * s][dir] == 0)
    ++before;
  return before + after >= 4;
}

bool AnyLineThrough(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir) {
  return RunOfFiveThrough(&occupied[col][row], &linkUsed[col][row], Stride(dCol, dRow), dir);
}

bool FindLinesThrough(int16_t col, int16_t row) {
  candidateCount = 0;
  occupied[col][row] = 1;
  for (Direction d = 0; d <= 3; ++d) {
    CollectCandidates(col, row, DirectionStepCol[d], DirectionStepRow[d], d);
  }
  if (candidateCount == 0) occupied[col][row] = 0;
  return candidateCount > 0;
}

bool CellIsPlayable(int16_t col, int16_t row) {
  occupied[col][row] = 1;
  // The help pass asks this of every free cell: the four directions inline.
  const int16_t* cell = &occupied[col][row];
  const LinkGrid::Directions* link = &linkUsed[col][row];
  bool found = false;
  for (Direction d = 0; d <= 3 && !found; ++d) {
    found = RunOfFiveThrough(cell, link, Stride(DirectionStepCol[d], DirectionStepRow[d]), d);
  }
  occupied[col][row] = 0;
  return found;
}

int16_t FindCandidateByEnd(int16_t col, int16_t row) {
  for (int16_t n = 1; n <= candidateCount; ++n) {
    if ((startCol[n] == col && startRow[n] == row) || (endCol[n] == col && endRow[n] == row)) {
      return n;
    }
  }
  return 0;
}

void DrawBoardLine(int16_t originX, int16_t originY, int16_t col1, int16_t row1, int16_t col2,
                   int16_t row2) {
  const int16_t x1 = static_cast<int16_t>(originX + 24 * col1);
  const int16_t y1 = static_cast<int16_t>(originY + 18 * row1);
  const int16_t x2 = static_cast<int16_t>(originX + 24 * col2);
  const int16_t y2 = static_cast<int16_t>(originY + 18 * row2);
  graph::line(x1, y1, x2, y2);
  graph::putpixel(x1, y1, 11);
  graph::putpixel(x2, y2, 11);
}

void CommitLine(int16_t n, CaptureSignal captureSignal) {
  const int16_t c0 = startCol[n], r0 = startRow[n];
  const int16_t c4 = endCol[n], r4 = endRow[n];
  const int16_t dc = stepCol[n], dr = stepRow[n];
  const Direction dir = direction[n];

  graph::setlinestyle(graph::SOLID_LINE, 0, graph::NORM_WIDTH);
  graph::setcolor(1);
  for (int16_t k = 0; k <= 3; ++k) {
    linkUsed[c0 + k * dc][r0 + k * dr][dir] = 1;
    // The grid piece between points k and k + 1 turns blue, so the five
    // cells of a straight line look like one box.
    if (dir == 0) {
      DrawBoardLine(18, 13, c0, static_cast<int16_t>(r0 + k + 1), static_cast<int16_t>(c0 + 1),
                    static_cast<int16_t>(r0 + k + 1));
    } else if (dir == 2) {
      DrawBoardLine(18, 13, static_cast<int16_t>(c0 + k + 1), r0, static_cast<int16_t>(c0 + k + 1),
                    static_cast<int16_t>(r0 + 1));
    }
  }

  graph::setlinestyle(graph::SOLID_LINE, 0, graph::NORM_WIDTH);
  graph::setcolor(14);
  DrawBoardLine(30, 22, c0, r0, c4, r4);

  for (int16_t j = 0; j <= 4; ++j) {
    const int16_t c = static_cast<int16_t>(c0 + j * dc);
    const int16_t r = static_cast<int16_t>(r0 + j * dr);
    if (pinkPawn[c][r] == 1) {
      pinkPawn[c][r] = 0;
      if (captureSignal != nullptr) captureSignal();
      AddSpareToken();
    }
    PutToken(c, r);
    useCount[c][r] += (j == 0 || j == 4) ? 1 : 2;
    if (useCount[c][r] == 8) {
      graph::setcolor(14);
      graph::setfillstyle(graph::SOLID_FILL, 2);
      graph::fillellipse(CellX(c), CellY(r), 6, 4);
    }
  }
}

void ShowHelp() {
  helpShown = true;
  graph::setfillstyle(graph::SOLID_FILL, static_cast<uint16_t>(backgroundColour));
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      // A ring already on the screen stays as it is until HideHelp.
      if (helpMark[c][r] == 1) continue;
      if (occupied[c][r] == 0 && CellIsPlayable(c, r)) {
        graph::setcolor(14);
        graph::fillellipse(CellX(c), CellY(r), 6, 4);
        helpMark[c][r] = 1;
      }
    }
  }
}

void HideHelp() {
  helpShown = false;
  graph::setcolor(static_cast<uint16_t>(backgroundColour));
  graph::setfillstyle(graph::SOLID_FILL, static_cast<uint16_t>(backgroundColour));
  for (int16_t c = 0; c < kBoardSize; ++c) {
    for (int16_t r = 0; r < kBoardSize; ++r) {
      if (helpMark[c][r] != 1) continue;
      // A spare token put on a ringed cell keeps its disc.
      if (occupied[c][r] == 0) graph::fillellipse(CellX(c), CellY(r), 6, 4);
      helpMark[c][r] = 0;
    }
  }
}

}  // namespace quinta::game
