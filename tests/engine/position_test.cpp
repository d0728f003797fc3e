#include "engine/position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/search.h"

namespace quinta::engine {
namespace {

// 'X' a token, 'p' a pink pawn, from (col0, row0).
Board Lay(int col0, int row0, const std::vector<std::string>& rows) {
  Board b;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int col = col0 + static_cast<int>(c), row = row0 + static_cast<int>(r);
      if (rows[r][c] == 'X' || rows[r][c] == 'p') b.occupied[col][row] = true;
      if (rows[r][c] == 'p') b.pinkPawn[col][row] = true;
    }
  }
  return b;
}

// Plays the first of the cell's candidates whose start is (sc, sr).
bool PlayLine(Position& p, int col, int row, int sc, int sr) {
  const int cell = CellIndex(col, row);
  for (int l : p.Candidates(cell)) {
    const Line& line = Geo().lines[l];
    if (line.cells[0] != CellIndex(sc, sr)) continue;
    const int pos = static_cast<int>(std::find(line.cells.begin(), line.cells.end(), cell) -
                                     line.cells.begin());
    p.Play(Move::OfLine(l, pos));
    return true;
  }
  return false;
}

TEST(Position, StartingPosition) {
  const Position p = Position::Start();
  int occupied = 0, pawns = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    occupied += p.Occupied(cell);
    pawns += p.PinkPawn(cell);
  }
  EXPECT_EQ(occupied, 60);
  EXPECT_EQ(pawns, 24);
  EXPECT_TRUE(p.PinkPawn(CellIndex(16, 16)));
  EXPECT_TRUE(p.Occupied(CellIndex(7, 4)));
  EXPECT_FALSE(p.Occupied(CellIndex(0, 0)));
  EXPECT_EQ(p.Score(), 0);
  EXPECT_EQ(p.SpareTokens(), 0);
  EXPECT_GT(p.LineMoveCount(), 0);
}

// The cells of a line as bits, which the spare moves are gathered by, are
// its five cells and no other.
TEST(Position, LineCellBitsAreTheLinesCells) {
  for (int l = 0; l < kLines; ++l) {
    const LineCellBits& bits = Geo().cellBits[l];
    std::vector<int> cells;
    for (int i = 0; i < 3; ++i) {
      for (uint64_t x = bits.bits[i]; x != 0; x &= x - 1)
        cells.push_back((bits.word + i) * 64 + std::countr_zero(x));
    }
    const auto& want = Geo().lines[l].cells;
    ASSERT_EQ(cells, std::vector<int>(want.begin(), want.end())) << "line " << l;
  }
}

TEST(Position, LinesMeetEndToEndButNeverShareALink) {
  Position p = Position::FromBoard(Lay(2, 2, {"XXXX.XXX."}));
  ASSERT_EQ(p.Candidates(CellIndex(6, 2)).size(), 4u);
  ASSERT_TRUE(PlayLine(p, 6, 2, 2, 2));
  ASSERT_EQ(p.Candidates(CellIndex(10, 2)).size(), 1u);  // shares only (6, 2)
  ASSERT_TRUE(PlayLine(p, 10, 2, 6, 2));
  EXPECT_EQ(p.Score(), 2);
  EXPECT_EQ(p.UseCount(CellIndex(6, 2)), 2);
  EXPECT_EQ(p.UseCount(CellIndex(2, 2)), 1);
  EXPECT_EQ(p.UseCount(CellIndex(8, 2)), 2);

  Position q = Position::FromBoard(Lay(2, 2, {"XXXX.XX"}));
  ASSERT_TRUE(PlayLine(q, 6, 2, 2, 2));
  EXPECT_FALSE(q.IsPlayable(CellIndex(9, 2)));  // (5,2)-(9,2) would share (5..6)
  EXPECT_TRUE(q.Candidates(CellIndex(9, 2)).empty());
}

TEST(Position, CandidatesInTurnOrderCrossingsAndCaptures) {
  // Both lines through (5, 5): the vertical (direction 0) is listed first.
  Position p = Position::FromBoard(Lay(3, 3, {"..X..", "..p..", "XX.Xp", "..X..", "..X.."}));
  const std::vector<int> both = p.Candidates(CellIndex(5, 5));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(Geo().lines[both[0]].dir, 0);
  EXPECT_EQ(Geo().lines[both[1]].dir, 2);
  ASSERT_TRUE(PlayLine(p, 5, 5, 3, 5));  // the horizontal captures (7, 5) only
  EXPECT_EQ(p.SpareTokens(), 1);
  EXPECT_TRUE(p.PinkPawn(CellIndex(5, 4)));
  EXPECT_FALSE(p.PinkPawn(CellIndex(7, 5)));

  Position two = Position::FromBoard(Lay(3, 3, {"..p..", "..p..", "XX.XX", "..X..", "..X.."}));
  ASSERT_TRUE(PlayLine(two, 5, 5, 5, 3));
  EXPECT_EQ(two.SpareTokens(), 2);

  Position cross = Position::FromBoard(Lay(3, 3, {"..X..", "..X..", "XX.XX", "..X..", "....."}));
  ASSERT_TRUE(PlayLine(cross, 5, 5, 3, 5));
  ASSERT_TRUE(PlayLine(cross, 5, 7, 5, 3));  // the vertical crosses at (5, 5)
  EXPECT_EQ(cross.UseCount(CellIndex(5, 5)), 4);
  EXPECT_EQ(cross.Score(), 2);
}

// A spare token is searched only where it brings a line within reach; with
// no line to make, a line that the tokens held can fill will do.
TEST(Position, SpareMovesWhereTheyOpenALine) {
  Board b = Lay(2, 2, {"XXX..", ".....", "XX..."});
  b.spareTokens = 1;
  const Position one = Position::FromBoard(b);
  MoveList moves;
  one.Moves(moves);
  std::vector<int> cells;
  for (Move m : moves) {
    ASSERT_TRUE(m.spare());
    cells.push_back(m.cell());
  }
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells,
            (std::vector<int>{CellIndex(0, 2), CellIndex(1, 2), CellIndex(5, 2), CellIndex(6, 2)}));
  EXPECT_FALSE(one.RulesOver());

  b.spareTokens = 2;
  b.occupied[4][2] = false;  // the fullest line is two short now
  const Position two = Position::FromBoard(b);
  two.Moves(moves);
  EXPECT_GT(moves.size, 0);
  b.spareTokens = 1;
  const Position stuck = Position::FromBoard(b);
  stuck.Moves(moves);
  EXPECT_EQ(moves.size, 0);
  EXPECT_FALSE(stuck.RulesOver());  // the rules still take the spare token
  EXPECT_TRUE(stuck.IsLegal(Move::OfSpare(CellIndex(17, 17))));
  EXPECT_FALSE(stuck.IsLegal(Move::OfSpare(CellIndex(2, 2))));
}

// The moves of a position as the rules say them, cell by cell and line by
// line, in the order the lists give them: line moves by the lines' bits,
// spare tokens by their cells.
std::vector<int> MovesByTheRules(const Position& p) {
  const Geometry& g = Geo();
  auto live = [&](const Line& l) {
    for (int k = 0; k < 4; ++k) {
      if (p.LinkUsed(l.cells[k], l.dir)) return false;
    }
    return true;
  };
  auto tokens = [&](const Line& l) {
    return static_cast<int>(
        std::count_if(l.cells.begin(), l.cells.end(), [&](int c) { return p.Occupied(c); }));
  };
  std::vector<std::pair<int, int>> lines;  // (bit, code)
  for (int l = 0; l < kLines; ++l) {
    const Line& line = g.lines[l];
    if (!live(line) || tokens(line) != 4) continue;
    for (int k = 0; k < 5; ++k) {
      if (!p.Occupied(line.cells[k])) lines.emplace_back(line.bit, Move::OfLine(l, k).code);
    }
  }
  std::sort(lines.begin(), lines.end());
  std::vector<int> out;
  for (auto [bit, code] : lines) out.push_back(code);
  if (!out.empty() || p.SpareTokens() == 0) return out;
  std::vector<int> cells;
  auto freeOfLinesWith = [&](int want) {
    for (const Line& line : g.lines) {
      if (!live(line) || tokens(line) != want) continue;
      for (int c : line.cells) {
        if (!p.Occupied(c)) cells.push_back(c);
      }
    }
  };
  freeOfLinesWith(3);
  for (int want = 2;
       cells.empty() && p.SpareTokens() >= 2 && want >= std::max(0, 4 - p.SpareTokens()); --want) {
    freeOfLinesWith(want);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  for (int c : cells) out.push_back(Move::OfSpare(c).code);
  return out;
}

// The lists a position keeps up to date as it plays are the rules' moves in
// the lists' order after every move; a position rebuilt from its grids, as
// the hint takes it from a game in progress, offers the same.
TEST(Position, RebuiltFromTheBoardAlongRandomGames) {
  Rng rng(7);
  for (int game = 0; game < 40; ++game) {
    Position p = Position::Start();
    MoveList moves, again;
    for (;;) {
      Board b;
      for (int cell = 0; cell < kCells; ++cell) {
        const int c = ColOf(cell), r = RowOf(cell);
        b.occupied[c][r] = p.Occupied(cell);
        b.pinkPawn[c][r] = p.PinkPawn(cell);
        for (int d = 0; d < 4; ++d)
          b.linksUsed[c][r] |= static_cast<uint8_t>(p.LinkUsed(cell, d) << d);
      }
      b.score = p.Score();
      b.spareTokens = p.SpareTokens();
      const Position q = Position::FromBoard(b);
      p.Moves(moves);
      q.Moves(again);
      auto codes = [](const MoveList& l) {
        std::vector<int> v;
        for (Move m : l) v.push_back(m.code);
        std::sort(v.begin(), v.end());
        return v;
      };
      ASSERT_EQ(codes(moves), codes(again)) << "game " << game << " score " << p.Score();
      std::vector<int> inOrder;
      for (Move m : moves) inOrder.push_back(m.code);
      ASSERT_EQ(inOrder, MovesByTheRules(p)) << "game " << game << " score " << p.Score();
      ASSERT_EQ(p.LineMoveCount(), q.LineMoveCount());
      ASSERT_EQ(p.FreeCells(), q.FreeCells());
      if (p.FreeCells() > 0) {
        const int n = static_cast<int>(rng.Below(static_cast<uint32_t>(p.FreeCells())));
        int cell = 0;
        for (int left = n; p.Occupied(cell) || left-- > 0;) ++cell;
        ASSERT_EQ(p.NthFreeCell(n), cell);
      }
      if (moves.size == 0) break;
      p.Play(moves[static_cast<int>(rng.Below(static_cast<uint32_t>(moves.size)))]);
    }
  }
}

// A position that keeps its spare cells lists what one without them does,
// kept from the start or from the first spare token on, and copied along the
// way, after every move of games that put spare tokens wherever the wider
// set lets them.
TEST(Position, KeptSpareCellsListAsBuiltAgainAlongRandomGames) {
  Rng rng(11);
  int spareLists = 0;
  for (int game = 0; game < 60; ++game) {
    const bool fromStart = game % 2 == 0;
    Position plain = Position::Start(), kept = plain;
    if (fromStart) kept.KeepSpareCells();
    MoveList a, b;
    for (;;) {
      if (kept.SpareTokens() > 0) kept.KeepSpareCells();
      for (const bool wide : {false, true}) {
        plain.Moves(a, wide);
        kept.Moves(b, wide);
        ASSERT_EQ(std::vector<Move>(a.begin(), a.end()), std::vector<Move>(b.begin(), b.end()))
            << "game " << game << " score " << plain.Score() << (wide ? " wide" : "");
        spareLists += a.size > 0 && a[a.size - 1].spare();
      }
      if (a.size == 0) break;
      const Move m = a[static_cast<int>(rng.Below(static_cast<uint32_t>(a.size)))];
      plain.Play(m);
      kept.Play(m);
      if (game % 3 == 0) {  // copied, and assigned, the cells go along
        const Position copy = kept;
        kept = Position::Start();
        kept = copy;
      }
    }
  }
  EXPECT_GT(spareLists, 500);  // the games did list spare tokens
}

// The kept records, read in their own format: every position of them lists
// the rules' moves in order, and the record's move among them.
TEST(Position, KeptRecordsListTheRulesMovesAtEveryMove) {
  for (const char* file : {"docs/record-256.game", "tests/solver/choice-255.game"}) {
    std::ifstream in(std::string(QUINTA_SOURCE_DIR) + "/" + file);
    ASSERT_TRUE(in) << file;
    Position p = Position::Start();
    MoveList moves;
    std::string text;
    int played = 0;
    while (std::getline(in, text)) {
      if (text.empty() || text[0] == '#') continue;
      int c = 0, r = 0, d = 0, sc = 0, sr = 0;
      Move m;
      if (std::sscanf(text.c_str(), "%d,%d %d %d,%d", &c, &r, &d, &sc, &sr) == 5) {
        const int line = Geo().lineAt[d][CellIndex(sc, sr)];
        ASSERT_GE(line, 0) << file << ": " << text;
        const auto& cells = Geo().lines[line].cells;
        m = Move::OfLine(line,
                         static_cast<int>(std::find(cells.begin(), cells.end(), CellIndex(c, r)) -
                                          cells.begin()));
      } else {
        ASSERT_EQ(std::sscanf(text.c_str(), "%d,%d spare", &c, &r), 2) << file << ": " << text;
        m = Move::OfSpare(CellIndex(c, r));
      }
      p.Moves(moves);
      std::vector<int> inOrder;
      for (Move k : moves) inOrder.push_back(k.code);
      ASSERT_EQ(inOrder, MovesByTheRules(p)) << file << ", move " << played;
      ASSERT_NE(std::find(inOrder.begin(), inOrder.end(), m.code), inOrder.end())
          << file << ": " << text;
      p.Play(m);
      ++played;
    }
    p.Moves(moves);
    EXPECT_EQ(moves.size, 0) << file;
    EXPECT_GE(p.Score(), 255) << file;
  }
}

}  // namespace
}  // namespace quinta::engine
