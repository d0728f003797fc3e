// One action of the player: the mouse and the keys turned into an action
// code, and what a turn does with it.
#pragma once

#include <cstdint>

#include "game/lines.h"

namespace quinta::game {

// Action codes.
inline constexpr uint8_t kActionCell = 74;   // 'J': left click on a grid cell
inline constexpr uint8_t kActionTray = 43;   // '+': left click inside the tray
inline constexpr uint8_t kActionPause = 27;  // Esc or a quit key
inline constexpr uint8_t kActionHelp = 63;   // '?': F1
inline constexpr uint8_t kActionUndo = 26;   // Ctrl+Z or Backspace with a move to take back
inline constexpr uint8_t kActionRedo = 25;   // Ctrl+Y or Ctrl+Shift+Z with a move taken back

// Waits with the hand cursor drawn until the player does something that
// counts; column and row are written only for a cell click.
uint8_t WaitForAction(int16_t& column, int16_t& row);
// The drawing of a turn's move, shared with the replay that takes one back:
// the new token with the candidates' ends in blue, then the chosen line
// committed and counted (the caller shows the score).
void ShowCandidates(int16_t column, int16_t row);
void CompleteLine(int16_t column, int16_t row, int16_t chosen, CaptureSignal captureSignal);
void PlaySpareToken(int16_t column, int16_t row);

// Plays one turn and returns the action of its last wait.
uint8_t PlayTurn();

}  // namespace quinta::game
