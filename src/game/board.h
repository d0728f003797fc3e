// The board: the grids every game routine reads and writes, the direction
// table, the two counters, the tray of spare tokens and the starting
// position. Routines that put a token set the board and draw in one step.
#pragma once

#include <cstdint>

namespace quinta::game {

// Cell and link indices run over the playable cells 0..17 and a margin of
// four cells on each side, so that a window of five through a playable cell
// never leaves the arrays and the line tests need no bounds test.
inline constexpr int16_t kBoardSize = 18;
inline constexpr int16_t kGridLow = -4;
inline constexpr int16_t kGridHigh = 21;
inline constexpr int kGridSpan = kGridHigh - kGridLow + 1;  // 26

// Indexed [column][row], both -4..21. Stored flat, so that a step in any
// direction is one fixed stride through the array.
struct CellGrid {
  int16_t cells[kGridSpan * kGridSpan];
  int16_t* operator[](int16_t col) { return cells + (col - kGridLow) * kGridSpan - kGridLow; }
  const int16_t* operator[](int16_t col) const {
    return cells + (col - kGridLow) * kGridSpan - kGridLow;
  }
};

// Indexed [column][row][direction], column and row -4..21, direction 0..3.
struct LinkGrid {
  using Directions = int16_t[4];
  Directions links[kGridSpan * kGridSpan];
  Directions* operator[](int16_t col) { return links + (col - kGridLow) * kGridSpan - kGridLow; }
  const Directions* operator[](int16_t col) const {
    return links + (col - kGridLow) * kGridSpan - kGridLow;
  }
};

// Distance in a grid's flat storage between cell (c, r) and (c + dCol, r + dRow).
inline constexpr int Stride(int16_t dCol, int16_t dRow) {
  return dCol * kGridSpan + dRow;
}

// 0 vertical (down), 1 diagonal down-right, 2 horizontal (right), 3 diagonal
// up-right. The first point of a line is the one the step leads away from.
using Direction = int16_t;
inline constexpr int16_t DirectionStepCol[4] = {0, 1, 1, 1};
inline constexpr int16_t DirectionStepRow[4] = {1, 1, 0, -1};

extern CellGrid occupied;  // 1 where any token stands, pink pawns included
extern CellGrid pinkPawn;  // 1 where an uncaptured pink pawn stands
extern CellGrid useCount;  // links of the cell used by committed lines, 0..8
extern CellGrid helpMark;  // 1 where a help ring is on the screen
extern LinkGrid linkUsed;  // 1 where link (c, r, d) belongs to a committed line

extern int16_t score;        // lines made in this game
extern int16_t spareTokens;  // spare tokens held, one tray disc each

extern int16_t backgroundColour;

// The tray rectangle, from SetUpTray.
extern int16_t trayLeft;
extern int16_t trayTop;
extern int16_t trayWidth;
extern int16_t trayHeight;

// Centre of cell (col, row) on the screen.
inline int16_t CellX(int16_t col) {
  return static_cast<int16_t>(24 * col + 30);
}
inline int16_t CellY(int16_t row) {
  return static_cast<int16_t>(18 * row + 22);
}

void PutToken(int16_t col, int16_t row);       // yellow, light magenta on a pink pawn
void PutPinkPawn(int16_t col, int16_t row);    // light magenta
void PutSpareToken(int16_t col, int16_t row);  // cyan
void HighlightEnd(int16_t col, int16_t row);   // blue: a candidate's end

void SetUpTray();
// Centre of tray slot n (1..25); slots fill row by row from the top left.
void TraySlotCentre(int16_t n, int16_t& x, int16_t& y);
void AddSpareToken();
void RemoveSpareToken();

void ResetBoard();
void LayStartingPosition();

}  // namespace quinta::game
