/*
 * Holds the board's state in globals and draws a disc for each token put. ResetBoard clears memory
 * alone and leaves the screen as it is. SetUpTray must run before a spare token is added or
 * removed, since slot centres derive from its rectangle; the spare token count doubles as the
 * number of the last filled slot.
 */
#include "game/board.h"

#include <cstring>

#include "engine/start.h"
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
  // The grid keeps no trace that this end is provisional: the cell now reads as occupied like any
  // other.
  DrawDisc(CellX(col), CellY(row), 14, 1);
}

void SetUpTray() {
  trayLeft = 450 + 18;
  trayWidth = static_cast<int16_t>(graph::getmaxx() - 18 - trayLeft);
  // With getmaxx() at 639 the width is 153, the height 111 and the top 226.
  trayHeight = static_cast<int16_t>((35 * trayWidth) / 48);
  trayTop = static_cast<int16_t>(337 - trayHeight);
}

void TraySlotCentre(int16_t n, int16_t& x, int16_t& y) {
  // Slot 7 gives row 2, column 2; sixths of the tray leave a margin around the five by five
  // centres.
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
  // Lowered last, because the old count names the slot to wipe.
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
  // Laying only ever sets cells, so leftovers from an earlier game stay unless ResetBoard ran
  // first.
  for (const engine::StartCell& c : engine::kStartCells) {
    if (c.pinkPawn) {
      PutPinkPawn(c.col, c.row);
    } else {
      PutToken(c.col, c.row);
    }
  }
}

}  // namespace quinta::game
