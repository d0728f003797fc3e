// A picture of a game's final board, in the game screen's colours.
#pragma once

#include <string>

#include "engine/search.h"

namespace solver {

// False when the file cannot be written.
bool WriteBoardPicture(const engine::Game& game, const std::string& path);

}  // namespace solver
