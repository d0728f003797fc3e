// A position of the game and the moves from it. A move updates only the
// lines through its cell and the lines its own line overlaps, and the whole
// position is a flat value that copies in one go for search.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace quinta::engine {

// A move's code names it the same way in every position: a line and the
// place in it of the new token, or the cell of a spare token.
inline constexpr int kLineCodes = kLines * 5;
inline constexpr int kCodes = kLineCodes + kCells;

// No game scores more: every line's new token fills a cell free at the
// start and uses four links no other line uses, and weights on 60 cells and
// 196 links that every line meets add up to this (docs/bound.md; the test
// of tools/bound checks the proof).
inline constexpr int kBestScore = 256;

struct Move {
  uint16_t code = 0;

  static Move OfLine(int line, int pos) { return {static_cast<uint16_t>(line * 5 + pos)}; }
  static Move OfSpare(int cell) { return {static_cast<uint16_t>(kLineCodes + cell)}; }
  bool spare() const { return code >= kLineCodes; }
  int line() const { return code / 5; }  // line moves only
  int cell() const { return spare() ? code - kLineCodes : Geo().lines[code / 5].cells[code % 5]; }
  friend bool operator==(Move, Move) = default;
};

// At most one move per line and one per cell.
struct MoveList {
  std::array<Move, kLines + kCells> moves;
  int size = 0;
  void push(Move m) { moves[size++] = m; }
  const Move* begin() const { return moves.data(); }
  const Move* end() const { return moves.data() + size; }
  Move operator[](int i) const { return moves[i]; }
};

// The game's grids as the program keeps them, for a position taken from a
// game in progress.
struct Board {
  bool occupied[kSize][kSize] = {};  // [col][row]
  bool pinkPawn[kSize][kSize] = {};
  uint8_t linksUsed[kSize][kSize] = {};  // bit d: the link from the cell in direction d
  int score = 0;
  int spareTokens = 0;
};

template <int N>
struct Bits {
  static constexpr int kWords = (N + 63) / 64;
  std::array<uint64_t, kWords> w{};
  void set(int i) { w[i >> 6] |= uint64_t{1} << (i & 63); }
  void clear(int i) { w[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
  void assign(int i, bool v) { v ? set(i) : clear(i); }
  template <class F>
  void each(F&& f) const {
    for (int k = 0; k < kWords; ++k) {
      for (uint64_t x = w[k]; x != 0; x &= x - 1) f(k * 64 + std::countr_zero(x));
    }
  }
};

// Slots by their bits (BitOfSlot), walked over the words a mask names.
struct SlotSet {
  std::array<uint64_t, kSlotWords> w{};

  void set(int bit) { w[bit >> 6] |= uint64_t{1} << (bit & 63); }
  template <class F>
  void each(uint64_t words, F&& f) const {
    for (; words != 0; words &= words - 1) {
      const int k = std::countr_zero(words);
      for (uint64_t x = w[k]; x != 0; x &= x - 1) f(k * 64 + std::countr_zero(x));
    }
  }
  uint64_t NonZero() const {
    uint64_t u = 0;
    for (int k = 0; k < kSlotWords; ++k) u |= static_cast<uint64_t>(w[k] != 0) << k;
    return u;
  }
};

// A position's grids and sets, plain values that copy in one go.
struct PositionGrids {
  // Cells in whole blocks of 16 for a vector's read; the last few hold nothing.
  static constexpr int kMarkCells = (kCells + 15) / 16 * 16;
  // Occupied, pink, links from the cell (bits 4..7).
  std::array<uint8_t, kMarkCells> cell_{};
  Bits<kCells> freeCells_;                // not occupied, for sets of cells without a branch
  std::array<uint8_t, kSlots> count_{};   // occupied cells of the slot's line, | kDead
  std::array<uint8_t, kSlots> places_{};  // sum of the places (0..4) of those cells
  // Slots of live lines with 4 of 5 (the line moves), with their number, and
  // of live lines with 3 of 5. Changed without a branch: the
  // twenty counts a move changes are more than a predictor can guess.
  SlotSet legal_;
  uint64_t legalWords_ = 0;  // bit k: legal_.w[k] is not empty, so the n-th is found fast
  int32_t legalCount_ = 0;
  SlotSet near_;
  int32_t nearCount_ = 0;
  int16_t score_ = 0;
  int16_t spares_ = 0;
  int16_t free_ = kCells;
  bool coverKept_ = false;  // Position::cover_
};

class Position : private PositionGrids {
 public:
  Position() = default;
  Position(const Position& o) : PositionGrids(o) {
    if (coverKept_) cover_ = o.cover_;
  }
  Position& operator=(const Position& o) {
    PositionGrids::operator=(o);
    if (coverKept_) cover_ = o.cover_;
    return *this;
  }

  // The position every game starts from: the cross and the 24 pink pawns.
  static Position Start();
  // A game in progress; links must be those of committed lines.
  static Position FromBoard(const Board& board);

  bool Occupied(int cell) const { return cell_[cell] & kOccupied; }
  bool PinkPawn(int cell) const { return cell_[cell] & kPink; }
  bool LinkUsed(int cell, int dir) const { return (cell_[cell] >> (4 + dir)) & 1; }
  // Used links touching the cell, 0..8.
  int UseCount(int cell) const;
  int Score() const { return score_; }
  int SpareTokens() const { return spares_; }
  // The same tokens, pawns, used links, score and tray: what a player sees.
  bool SameBoard(const Position& o) const {
    return cell_ == o.cell_ && score_ == o.score_ && spares_ == o.spares_;
  }

  // A token on the free cell would complete a line.
  bool IsPlayable(int cell) const;
  // The lines a token on the free cell completes, in the order a turn lists
  // them: by direction, then from the window ending on the cell to the one
  // starting on it.
  std::vector<int> Candidates(int cell) const;

  // Any move the rules allow: a line missing only its new cell with no used
  // link, or a spare token held, put on any free cell.
  bool IsLegal(Move m) const;
  // Plays a legal move.
  void Play(Move m);

  // The moves worth searching: every line move; with none left, a spare
  // token where it brings a line within reach (a spare token waits for its
  // time: played earlier it makes no line, and it may fill a cell a line
  // would have scored on). Empty when no line can ever be made again.
  void Moves(MoveList& out) const;
  // The wider set: the same, and besides the line moves, while a spare
  // token is held, one on a free cell of a live line one token short where
  // no line is to be made (a cell that scores a line is played as a line),
  // so that a spare token may come before the lines run out. The cells stay
  // those of lines within reach, so the branching stays that of the lines.
  void WideMoves(MoveList& out) const;
  void Moves(MoveList& out, bool wide) const { wide ? WideMoves(out) : Moves(out); }
  // The line moves in the order of the lists, to a function.
  template <class F>
  void EachLineMove(F&& f) const {
    legal_.each(legalWords_, [&](int bit) {
      const int slot = SlotOfBit(bit);
      f(LineMoveOf(slot, places_[slot]));
    });
  }
  // The line moves alone, one at a time, for a uniform pick without a list.
  int LineMoveCount() const { return legalCount_; }
  Move NthLineMove(int n) const;
  // Live lines one token short, one at a time.
  int NearLineCount() const { return nearCount_; }
  int NthNearLine(int n) const;
  // From now on the position keeps up to date the cells that spare moves are
  // drawn from, for a playout that lists them again and again: its lists
  // come quicker, and every move costs a little more. A copy keeps them too.
  void KeepSpareCells();
  int FreeCells() const { return free_; }
  int NthFreeCell(int n) const;
  // No move the rules allow is left.
  bool RulesOver() const;

 private:
  static constexpr uint8_t kOccupied = 1, kPink = 2;
  // In a slot's count: a link of the line is used, or the slot holds none.
  static constexpr uint8_t kDead = 0x80;

  uint8_t Count(int line) const { return count_[Geo().lines[line].slot]; }
  Move LineMoveAt(int slot) const;  // the line move of a slot in the line moves
  // The free place is what the four taken ones leave of 0 + 1 + 2 + 3 + 4.
  static Move LineMoveOf(int slot, uint8_t places) {
    return Move::OfLine(Geo().lineOfSlot[slot], 10 - places);
  }
  void Occupy(int cell);
  void KillAround(const Line& line);
  // The lines one short through each cell, after a token's windows went from
  // 2 to 3 (enter) or 3 to 4 (leave), and before a line kills those of 3.
  void CoverToken(int cell);
  void CoverKill(const Line& line);
  void SpareMoves(MoveList& out) const;
  // Pushes the free cells of near lines (and, when asked and there are none,
  // of the fullest lines the tokens held can fill), in the order of the cells.
  void PushSpareCells(MoveList& out, bool fallback, bool skipPlayable) const;

  // While kept: lines one short through each cell (a token's windows reach
  // four cells of 19 either side of it, the pads), free or not. Copied only
  // when kept, as a uniform playout copies its position and never keeps it.
  static constexpr int kCoverPad = 80;
  alignas(16) std::array<uint8_t, kCoverPad + kMarkCells + kCoverPad> cover_;
};

}  // namespace quinta::engine
