#include "game/board.h"

#include <cstring>

#include "platform/graphics/graph.h"

namespace quinta::game {

CellGrid occupied;
CellGrid pinkPawn;
CellGrid useCount;
CellGrid helpMark;
LinkGrid linkUsed;

int16_t score = 0;
int16_t spareTokens = 0;
int16_t backgroundColour = 1;

int16_t trayLeft = 0;
int16_t trayTop = 0;
int16_t trayWidth = 0;
int16_t trayHeight = 0;

namespace {

void DrawDisc(int16_t x, int16_t y, uint16_t outline, uint16_t fill) {
  graph::setcolor(outline);
  graph::setfillstyle(graph::SOLID_FILL, fill);
  graph::fillellipse(x, y, 6, 4);
}

}  // namespace

void PutToken(int16_t col, int16_t row) {
  occupied[col][row] = 1;
  DrawDisc(CellX(col), CellY(row), 14, pinkPawn[col][row] == 1 ? 13 : 14);
}

void PutPinkPawn(int16_t col, int16_t row) {
  pinkPawn[col][row] = 1;
  occupied[col][row] = 1;
  DrawDisc(CellX(col), CellY(row), 14, 13);
}

void PutSpareToken(int16_t col, int16_t row) {
  occupied[col][row] = 1;
  DrawDisc(CellX(col), CellY(row), 14, 3);
}

void HighlightEnd(int16_t col, int16_t row) {
  occupied[col][row] = 1;
  DrawDisc(CellX(col), CellY(row), 14, 1);
}

void SetUpTray() {
  trayLeft = 450 + 18;
  trayWidth = static_cast<int16_t>(graph::getmaxx() - 18 - trayLeft);
  trayHeight = static_cast<int16_t>((35 * trayWidth) / 48);
  trayTop = static_cast<int16_t>(337 - trayHeight);
}

void TraySlotCentre(int16_t n, int16_t& x, int16_t& y) {
  const int16_t j = static_cast<int16_t>((n - 1) / 5 + 1);
  const int16_t k = static_cast<int16_t>((n - 1) % 5 + 1);
  x = static_cast<int16_t>(trayLeft + k * (trayWidth / 6));
  y = static_cast<int16_t>(trayTop + j * (trayHeight / 6));
}

void AddSpareToken() {
  ++spareTokens;
  int16_t x, y;
  TraySlotCentre(spareTokens, x, y);
  DrawDisc(x, y, 14, 13);
}

void RemoveSpareToken() {
  // With no token held there is no disc to wipe, and the count must not go
  // negative (slot 0 would lie above the tray).
  if (spareTokens <= 0) return;
  int16_t x, y;
  TraySlotCentre(spareTokens, x, y);
  DrawDisc(x, y, 1, 1);
  --spareTokens;
}

void ResetBoard() {
  score = 0;
  spareTokens = 0;
  std::memset(&occupied, 0, sizeof occupied);
  std::memset(&helpMark, 0, sizeof helpMark);
  std::memset(&useCount, 0, sizeof useCount);
  std::memset(&pinkPawn, 0, sizeof pinkPawn);
  std::memset(&linkUsed, 0, sizeof linkUsed);
}

void LayStartingPosition() {
  // The outline of a plus sign with arms three cells wide, from base (7, 4).
  for (int16_t i = 0; i <= 3; ++i) {
    PutToken(7 + i, 4);
    PutToken(4 + i, 7);
    PutToken(10 + i, 7);
    PutToken(4 + i, 10);
    PutToken(10 + i, 10);
    PutToken(7 + i, 13);
  }
  for (int16_t j = 1; j <= 2; ++j) {
    PutToken(7, 4 + j);
    PutToken(10, 4 + j);
    PutToken(4, 7 + j);
    PutToken(13, 7 + j);
    PutToken(7, 10 + j);
    PutToken(10, 10 + j);
  }
  // The corners are laid by both passes; the second changes nothing. 18 is
  // never a member (18 mod 3 = 0), so nothing lands outside the board.
  for (int16_t i = 1; i <= 18; ++i) {
    if (i % 3 != 1) continue;
    PutPinkPawn(i, 1);
    PutPinkPawn(i, 16);
  }
  for (int16_t j = 1; j <= 18; ++j) {
    if (j % 3 != 1) continue;
    PutPinkPawn(1, j);
    PutPinkPawn(16, j);
  }
  PutPinkPawn(4, 4);
  PutPinkPawn(4, 13);
  PutPinkPawn(13, 4);
  PutPinkPawn(13, 13);
}

}  // namespace quinta::game
