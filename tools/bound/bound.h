// An upper bound on the score, proved by a certificate that this checker
// verifies against the engine's own geometry and starting position, with
// integers only: nothing of the solver that found it is trusted.
//
// The argument: every line a game makes has a new token, on a cell free at
// the start that no other move fills, and uses four links that no other line
// of its direction uses. Give each free cell and each link a weight of at
// least 0 such that every line, with any of its free cells as the new token,
// weighs at least `scale` (its new cell's weight and its four links'). Then
// every game scores at most the sum of all weights over `scale`: the lines
// it makes weigh `scale` each, and no weight is counted twice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/position.h"

namespace quinta::bound {

struct Certificate {
  int64_t scale = 1;
  std::array<int64_t, engine::kCells> cell{};  // by cell index
  std::array<std::array<int64_t, 4>, engine::kCells>
      link{};  // the link from the cell, by direction
};

struct ParseResult {
  Certificate certificate;
  std::optional<std::string> error;  // with its line number
};
// Text, one entry a line: "scale N", "cell COL ROW W", "link COL ROW DIR W";
// '#' starts a comment. Weights are whole numbers from 0; a cell must be
// free at the start, a link must join two cells of the board, and none is
// named twice.
ParseResult ParseCertificate(std::string_view text);

struct Proof {
  bool holds = false;
  std::string failure;  // the first line that weighs too little
  int64_t total = 0;    // every weight
  int bound = 0;        // total / scale, rounded down
  int pairs = 0;        // (line, free cell of it) pairs checked
};
// Every line of the board with every cell of it free at the start.
Proof Check(const Certificate& certificate);

// What a game played through the engine showed: the model's conditions held
// at every move the engine allowed on the way (nullopt), or the first that
// did not.
struct GameCheck {
  std::optional<std::string> broken;
  int score = 0;
  int64_t weight = 0;  // of the lines it made, with their new cells
};
// Plays the moves from the start, and before each one asks the engine for
// every move it allows there: a line move must put its token on a cell free
// at the start and not yet filled, with none of its links used by an earlier
// line; a spare token needs one earned by a pink pawn taken and not yet spent.
// With a certificate, each line made must weigh at least its scale. The
// engine's position must be the starting one the model counts from.
GameCheck FollowGame(const std::vector<engine::Move>& moves, const Certificate* certificate,
                     const engine::Position& from = engine::Position::Start());

// Random games of the engine (half of them with spare tokens put anywhere)
// through FollowGame; the first broken condition, or nullopt.
std::optional<std::string> CheckRules(int games, uint64_t seed, const Certificate* certificate);

}  // namespace quinta::bound
