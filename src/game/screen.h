// The game screen around the board: background and frame, grid, title and
// picture in the right-hand panel, score and the tray's rectangle.
#pragma once

#include <cstdint>

namespace quinta::game {

// Centre of the right-hand panel: (getmaxx + 450) div 2.
int16_t PanelCentre();

void ClearGameScreen();
// The whole screen of a new game, with the board laid in its starting position.
void StartNewGame();
void ShowScore();

}  // namespace quinta::game
