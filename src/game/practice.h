// Undo, this port's own addition: the moves of the game are kept, and the
// first take-back makes it a practice game, whose score stays out of the
// high-score table.
#pragma once

#include <cstdint>

#include "library/keyboard.h"

namespace quinta::game {

extern bool practiceGame;  // marked beside the score; kept out of the table

inline constexpr library::KeyCode kHintKey = 187;  // F1

bool IsUndoKey(library::KeyCode key);  // Ctrl+Z or Backspace
// Ctrl+Y, or Ctrl+Z with a Shift key held (read from the shift state).
bool IsRedoKey(library::KeyCode key);

// At the start of every game: no move kept, a practice game when the host
// asked for practice from the start.
void StartMoveList();
// A move of the turn: the new token's cell and the chosen candidate, or a
// spare token's cell.
void RememberLine(int16_t column, int16_t row, int16_t chosen);
void RememberSpare(int16_t column, int16_t row);
bool CanUndo();
bool CanRedo();  // moves taken back and no new move played since
// Takes back the last move, if any, and makes the game a practice game. The
// board, tray and score are played again from the opening without a sound,
// so the screen is exactly that of a game that never made the move; the help
// rings come back with the play loop's next pass.
void UndoMove();
// Plays again the last move taken back: the screen is the one before its undo.
void RedoMove();
// Before the first take-back of a ranked game: asks in a band over the
// board whether to make it a practice game; true for O, false for N or Esc,
// and true at once for a practice game.
bool UndoAllowed();
// The practice mark beside the score, from ShowScore.
void ShowPracticeMark();

}  // namespace quinta::game
