// Undo, this port's own addition: the moves of the game are kept, and the
// first take-back makes it a practice game, whose score stays out of the
// high-score table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/keyboard.h"
#include "platform/runtime/runtime.h"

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
// The same redraw for `count` moves, the game's rank left as it is (the
// viewer's steps back); redo plays them again.
void TakeBackMoves(int count = 1);
int PlayedMoveCount();
// The game's moves as a record names them.
std::vector<rt::GameMove> PlayedMoves();
// Tells the host of the game that has ended, for it to keep.
void ReportGameEnd(bool ranked, std::string_view name);
// A line of the panel below the score, in the practice mark's place.
void ShowPanelLine(std::string_view text, int16_t colour);
// The practice mark beside the score, from ShowScore.
void ShowPracticeMark();

}  // namespace quinta::game
