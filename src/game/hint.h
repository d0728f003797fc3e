// F1 during play: the rules engine's best move for the board as it stands,
// marked on the screen until the player's next action. This port's own
// addition; without F1 nothing of it shows.
#pragma once

#include <cstdint>

#include "engine/search.h"

namespace quinta::game {

inline constexpr uint16_t kHintColour = 6;  // brown: nothing else on the game screen
// Three levels of twelve: the plan kept between hints makes a whole game of
// them score about as well as a solver's minute, in tens of milliseconds each.
// A hint that goes on from the plan also plays one more top-level iteration
// for every 8 moves the plan has left: some 45 at the opening, 12 at the end.
inline constexpr engine::HintBudget kHintBudget{3, 12, 1728, 8};
inline constexpr int64_t kHintWallUs = 300'000;  // a real-time host's cut
inline constexpr uint16_t kHintCostMs = 20;

extern bool hintShown;  // a mark is on the screen

// Searches and marks the move: a disc on its cell and, when the token would
// complete several lines, frames round the chosen line's ends; a frame round
// the tray for a spare token. With no move left, one low beep when sound is on.
void ShowHint();
// Puts back what the marks covered.
void HideHint();
// A new game, or a board that its plan did not lead to: the next hint
// searches afresh.
void ForgetHintPlan();

}  // namespace quinta::game
