// The viewer: a kept game shown move by move on the game's own screen,
// drawn by the turn's own routines and checked by the game's own rules.
#pragma once

namespace quinta::game {

// Space pauses and resumes, Right plays one move, Left takes one back,
// Home and End jump, + and - change the pace, Esc ends. Never returns.
[[noreturn]] void ShowReplay();

}  // namespace quinta::game
