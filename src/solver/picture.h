// A picture of a game's final board, in the game screen's colours.
#pragma once

#include <string>

#include "engine/search.h"

namespace quinta::solver {

// The PNG file's bytes; empty only when memory runs out.
std::string BoardPicture(const engine::Game& game);

}  // namespace quinta::solver
