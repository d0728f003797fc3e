/*
 * Turns certificate text into integer weights, tests those weights against the lines of the board,
 * and replays games on the engine beside an independent tally of cells, links and spare tokens.
 * ParseCertificate fills the Certificate, Check derives the bound from it, and FollowGame tests
 * that the engine keeps to the conditions the bound assumes. CheckRules feeds FollowGame with
 * random games. Parsing, checking and replaying share one table of starting cells, so all three
 * mean the same thing by a free cell.
 */
#include "bound.h"

#include <charconv>

#include "engine/search.h"
#include "engine/start.h"

namespace quinta::bound {

using engine::CellIndex;
using engine::ColOf;
using engine::Geo;
using engine::kCells;
using engine::Line;
using engine::Move;
using engine::RowOf;

namespace {

// Weights stay far below where a sum of every one of them could overflow.
constexpr int64_t kMaxWeight = int64_t{1} << 40;

// Every pawn cell is also marked occupied, as both flags are set from the same starting cell.
struct StartCells {
  std::array<bool, kCells> occupied{};
  std::array<bool, kCells> pawn{};
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const StartCells& Start() {
  static const StartCells start = [] {
    StartCells s;
    for (const engine::StartCell& c : engine::kStartCells) {
      s.occupied[CellIndex(c.col, c.row)] = true;
      if (c.pinkPawn) s.pawn[CellIndex(c.col, c.row)] = true;
    }
    return s;
  }();
  return start;
}

std::string CellName(int cell) {
  return "(" + std::to_string(ColOf(cell)) + "," + std::to_string(RowOf(cell)) + ")";
}

std::string LineName(const Line& line) {
  return "the line of direction " + std::to_string(line.dir) + " from " + CellName(line.cells[0]);
}

// The new token's cell is left out because it varies while the links stay the same: Check adds
// each free cell of the line in turn, FollowGame the one cell played.
int64_t LinksWeight(const Certificate& c, const Line& line) {
  int64_t w = 0;
  for (int k = 0; k < 4; ++k) w += c.link[line.cells[k]][line.dir];
  return w;
}

// The words are views into the caller's text and must not outlive it. Carriage returns count as
// blanks, so "scale 5\r" still gives two words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // Trailing blanks leave j equal to i, and no empty word is stored.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// The whole word must be digits, with at most a leading minus: "7x" stops early and is refused,
// "-1" parses but falls below lo, and a value too large for 64 bits comes back as an error.
std::optional<int64_t> Number(std::string_view s, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

ParseResult ParseCertificate(std::string_view text) {
  ParseResult r;
  Certificate& c = r.certificate;
  std::array<bool, kCells> cellSeen{};
  std::array<std::array<bool, 4>, kCells> linkSeen{};
  bool scaleSeen = false;
  int number = 0;
  // Returns a copy of r, whose certificate still holds the entries read before the error, so
  // callers must look at error first.
  auto fail = [&](const std::string& why) {
    r.error = "line " + std::to_string(number) + ": " + why;
    return r;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Without a final newline, end is the text's size and this steps past it, which ends the loop.
    at = end + 1;
    // Counted before blank and comment lines are skipped, so errors match the numbering of an
    // editor.
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "scale" && w.size() == 2) {
      const auto v = Number(w[1], 1, kMaxWeight);
      if (!v) return fail("the scale is a whole number from 1");
      if (scaleSeen) return fail("a second scale");
      scaleSeen = true;
      c.scale = *v;
    } else if (w[0] == "cell" && w.size() == 4) {
      const auto col = Number(w[1], 0, engine::kSize - 1), row = Number(w[2], 0, engine::kSize - 1);
      const auto v = Number(w[3], 0, kMaxWeight);
      if (!col || !row) return fail("a cell of the board is named by column and row 0..17");
      if (!v) return fail("a weight is a whole number from 0");
      const int cell = CellIndex(static_cast<int>(*col), static_cast<int>(*row));
      // Cells and links that are never named keep weight 0.
      if (Start().occupied[cell]) return fail(CellName(cell) + " is not free at the start");
      if (cellSeen[cell]) return fail(CellName(cell) + " named twice");
      cellSeen[cell] = true;
      c.cell[cell] = *v;
    } else if (w[0] == "link" && w.size() == 5) {
      const auto col = Number(w[1], 0, engine::kSize - 1), row = Number(w[2], 0, engine::kSize - 1);
      const auto dir = Number(w[3], 0, 3), v = Number(w[4], 0, kMaxWeight);
      if (!col || !row || !dir)
        return fail("a link is named by column, row 0..17 and direction 0..3");
      if (!v) return fail("a weight is a whole number from 0");
      const int d = static_cast<int>(*dir);
      // A link is stored under the cell it starts from, so the cell one step along its direction
      // must exist too.
      if (!engine::Inside(static_cast<int>(*col) + engine::kStepCol[d],
                          static_cast<int>(*row) + engine::kStepRow[d]))
        return fail("the link leaves the board");
      const int cell = CellIndex(static_cast<int>(*col), static_cast<int>(*row));
      if (linkSeen[cell][d]) return fail("the link from " + CellName(cell) + " named twice");
      linkSeen[cell][d] = true;
      c.link[cell][d] = *v;
    } else {
      return fail("not \"scale N\", \"cell COL ROW W\" nor \"link COL ROW DIR W\"");
    }
  }
  if (!scaleSeen) {
    number = 0;
    return fail("no scale");
  }
  return r;
}

// Needs a scale of at least 1, which the parser and the default value both give. With scale 10 and
// links weighing 8 in all, each free cell of that line must weigh 2 or more.
Proof Check(const Certificate& c) {
  Proof p;
  for (int cell = 0; cell < kCells; ++cell) {
    p.total += c.cell[cell];
    for (int d = 0; d < 4; ++d) p.total += c.link[cell][d];
  }
  for (const Line& line : Geo().lines) {
    const int64_t links = LinksWeight(c, line);
    for (uint16_t cell : line.cells) {
      if (Start().occupied[cell]) continue;
      ++p.pairs;
      // Only the first failure is kept, but the loop runs on so that pairs counts the whole board.
      if (p.failure.empty() && c.cell[cell] + links < c.scale) {
        p.failure = LineName(line) + " with its new token on " + CellName(cell) + " weighs " +
                    std::to_string(c.cell[cell] + links) + ", less than the scale " +
                    std::to_string(c.scale);
      }
    }
  }
  p.holds = p.failure.empty();
  // Scores are whole, so rounding down loses nothing: a total of 1059 over scale 10 gives 105.
  p.bound = static_cast<int>(p.total / c.scale);
  return p;
}

GameCheck FollowGame(const std::vector<Move>& moves, const Certificate* certificate,
                     const engine::Position& from) {
  GameCheck g;
  // The model's own account of the game, kept apart from the engine's.
  std::array<bool, kCells> filled = Start().occupied, pawn = Start().pawn;
  std::array<std::array<bool, 4>, kCells> used{};
  int earned = 0, spent = 0;
  engine::Position p = from;
  auto broken = [&](const std::string& why) {
    g.broken = "move " + std::to_string(spent + g.score + 1) + ": " + why;
    return g;
  };
  // The tallies start from the table, not from the position passed in, so any difference would
  // make later comparisons meaningless.
  for (int cell = 0; cell < kCells; ++cell) {
    if (p.Occupied(cell) != Start().occupied[cell] || p.PinkPawn(cell) != Start().pawn[cell])
      return broken("the engine starts otherwise at " + CellName(cell));
  }
  // The model's condition on a move the engine allows.
  auto conforms = [&](Move m) -> std::optional<std::string> {
    const int cell = m.cell();
    if (Start().occupied[cell] || filled[cell])
      return "a token on " + CellName(cell) + ", not free at the start or filled since";
    // Spare moves are settled before m.line() is read. With one pawn taken and one token spent,
    // another spare is refused.
    if (m.spare()) {
      if (spent >= earned) return "a spare token on " + CellName(cell) + " that no pawn gave";
      return std::nullopt;
    }
    const Line& line = Geo().lines[m.line()];
    for (int k = 0; k < 4; ++k) {
      // Use is recorded per direction, so lines that cross at a cell do not clash, while two lines
      // of one direction may not share a link.
      if (used[line.cells[k]][line.dir]) return LineName(line) + " uses a link of an earlier line";
    }
    return std::nullopt;
  };
  for (Move m : moves) {
    // Tries every move code, not just the one played, so a fault in a move the game passes over is
    // still found.
    for (int code = 0; code < engine::kCodes; ++code) {
      const Move any{static_cast<uint16_t>(code)};
      if (!p.IsLegal(any)) continue;
      if (auto why = conforms(any)) return broken("the engine allows " + *why);
    }
    if (!p.IsLegal(m)) return broken("not a move of the game");
    const int cell = m.cell();
    filled[cell] = true;
    if (m.spare()) {
      ++spent;
    } else {
      const Line& line = Geo().lines[m.line()];
      for (int k = 0; k < 4; ++k) used[line.cells[k]][line.dir] = true;
      for (uint16_t c : line.cells) {
        // Clearing the flag makes each pawn earn one token, even when later lines run through its
        // cell.
        if (pawn[c]) pawn[c] = false, ++earned;
      }
      ++g.score;
      if (certificate) {
        const int64_t w = certificate->cell[cell] + LinksWeight(*certificate, line);
        if (w < certificate->scale) return broken(LineName(line) + " weighs too little");
        // No cell or link is counted twice, so this sum cannot exceed the certificate's total.
        g.weight += w;
      }
    }
    p.Play(m);
    // The tallies were updated without asking the engine, so agreement here is a real cross-check
    // after each move.
    if (p.Score() != g.score || p.SpareTokens() != earned - spent)
      return broken("the engine counts another score or other spare tokens");
  }
  return g;
}

std::optional<std::string> CheckRules(int games, uint64_t seed, const Certificate* certificate) {
  // One generator runs through all the games, so the same seed and count repeat the same series.
  engine::Rng rng(seed);
  for (int i = 0; i < games; ++i) {
    std::vector<Move> moves;
    if (i % 2 == 0) {
      engine::RandomPlayout(engine::Position::Start(), rng, &moves);
    } else {
      engine::RandomRulesPlayout(engine::Position::Start(), rng, &moves);
    }
    const GameCheck g = FollowGame(moves, certificate);
    if (g.broken) return "random game " + std::to_string(i + 1) + ", " + *g.broken;
  }
  return std::nullopt;
}

}  // namespace quinta::bound
