#include "engine/position.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr uint64_t kFive = 0x0000000101010101ULL;   // lanes 0..4
constexpr uint64_t kSeven = 0x0001010101010101ULL;  // lanes 0..6

// One bit per lane (bit i for lane i) where the byte equals v.
inline unsigned LanesEqual(uint64_t x, unsigned v) {
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i lanes = _mm_cvtsi64_si128(static_cast<long long>(x));
  const __m128i eq = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(v)));
  return static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0xFF;
#else
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t y = x ^ (kOnes * v);
  const uint64_t zero = ~(((y & kLow7) + kLow7) | y | kLow7);  // 0x80 in equal lanes
  return static_cast<unsigned>(((zero >> 7) * 0x0102040810204080ULL) >> 56);
#endif
}

// Bits set in a lane mask; a table, as a popcount instruction is not in
// every x86-64's baseline and the library call costs more than the work.
constexpr std::array<uint8_t, 256> kBitsIn = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 1; i < 256; ++i) t[i] = static_cast<uint8_t>(t[i / 2] + (i & 1));
  return t;
}();

inline uint64_t Load8(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}
inline void Store8(uint8_t* p, uint64_t x) {
  std::memcpy(p, &x, 8);
}

}  // namespace

Position Position::Start() {
  Board b;
  auto token = [&b](int c, int r) { b.occupied[c][r] = true; };
  for (int i = 0; i <= 3; ++i) {
    token(7 + i, 4);
    token(4 + i, 7);
    token(10 + i, 7);
    token(4 + i, 10);
    token(10 + i, 10);
    token(7 + i, 13);
  }
  for (int j = 1; j <= 2; ++j) {
    token(7, 4 + j);
    token(10, 4 + j);
    token(4, 7 + j);
    token(13, 7 + j);
    token(7, 10 + j);
    token(10, 10 + j);
  }
  auto pawn = [&b](int c, int r) { b.occupied[c][r] = b.pinkPawn[c][r] = true; };
  for (int i = 1; i < kSize; i += 3) {
    pawn(i, 1);
    pawn(i, 16);
    pawn(1, i);
    pawn(16, i);
  }
  pawn(4, 4);
  pawn(4, 13);
  pawn(13, 4);
  pawn(13, 13);
  return FromBoard(b);
}

Position Position::FromBoard(const Board& board) {
  const Geometry& g = Geo();
  Position p;
  for (int c = 0; c < kSize; ++c) {
    for (int r = 0; r < kSize; ++r) {
      const int cell = CellIndex(c, r);
      p.cell_[cell] = static_cast<uint8_t>((board.occupied[c][r] ? kOccupied : 0) |
                                           (board.pinkPawn[c][r] ? kPink : 0) |
                                           ((board.linksUsed[c][r] & 0xF) << 4));
      if (board.occupied[c][r]) --p.free_;
    }
  }
  p.count_.fill(kDead);
  for (int l = 0; l < kLines; ++l) {
    const Line& line = g.lines[l];
    uint8_t n = 0;
    bool dead = false;
    for (int k = 0; k < 5; ++k) {
      n += p.Occupied(line.cells[k]);
      if (k < 4) dead |= p.LinkUsed(line.cells[k], line.dir);
    }
    p.count_[line.slot] = dead ? static_cast<uint8_t>(n | kDead) : n;
    if (p.count_[line.slot] == 3) {
      p.near_.set(line.slot);
      ++p.nearCount_;
    }
    if (p.count_[line.slot] == 4) {
      p.legal_.set(line.slot);
      ++p.legalCount_;
    }
  }
  p.score_ = static_cast<int16_t>(board.score);
  p.spares_ = static_cast<int16_t>(board.spareTokens);
  return p;
}

int Position::UseCount(int cell) const {
  int n = 0;
  const int c = ColOf(cell), r = RowOf(cell);
  for (int d = 0; d < 4; ++d) {
    n += LinkUsed(cell, d);
    const int pc = c - kStepCol[d], pr = r - kStepRow[d];
    if (Inside(pc, pr)) n += LinkUsed(CellIndex(pc, pr), d);
  }
  return n;
}

bool Position::IsPlayable(int cell) const {
  if (Occupied(cell)) return false;
  for (int d = 0; d < 4; ++d) {
    if (LanesEqual(Load8(&count_[Geo().firstThrough[d][cell]]), 4) & 0x1F) return true;
  }
  return false;
}

std::vector<int> Position::Candidates(int cell) const {
  std::vector<int> out;
  if (Occupied(cell)) return out;
  const Geometry& g = Geo();
  const int c = ColOf(cell), r = RowOf(cell);
  for (int d = 0; d < 4; ++d) {
    for (int k = -4; k <= 0; ++k) {
      const int sc = c + k * kStepCol[d], sr = r + k * kStepRow[d];
      if (!Inside(sc, sr)) continue;
      const int l = g.lineAt[d][CellIndex(sc, sr)];
      // Live with four of five, the free fifth being this cell.
      if (l >= 0 && Count(l) == 4) out.push_back(l);
    }
  }
  return out;
}

bool Position::IsLegal(Move m) const {
  if (m.code >= kCodes) return false;
  if (m.spare()) return spares_ > 0 && !Occupied(m.cell());
  return Count(m.line()) == 4 && !Occupied(m.cell());
}

Move Position::LineMove(int line) const {
  const Line& l = Geo().lines[line];
  int pos = 0;
  while (Occupied(l.cells[pos])) ++pos;
  return Move::OfLine(line, pos);
}

// The five windows through the cell in each direction are one run of slots:
// counted up together, and only the few lines whose count crosses 3 or 4
// touch the sets.
void Position::Occupy(int cell) {
  const Geometry& g = Geo();
  cell_[cell] |= kOccupied;
  --free_;
  for (int d = 0; d < 4; ++d) {
    const int first = g.firstThrough[d][cell];
    uint8_t* at = &count_[first];
    const uint64_t before = Load8(at);
    Store8(at, before + kFive);
    // Every lane goes up by one: a live 4 leaves the line moves, a 3 joins
    // them, a 2 becomes one short.
    const unsigned was4 = LanesEqual(before, 4) & 0x1F;
    const unsigned was3 = LanesEqual(before, 3) & 0x1F;
    const unsigned was2 = LanesEqual(before, 2) & 0x1F;
    Flip(legal_, first, was4 | was3);
    Flip(near_, first, was3 | was2);
    legalCount_ += kBitsIn[was3] - kBitsIn[was4];
    nearCount_ += kBitsIn[was2] - kBitsIn[was3];
  }
}

// The line and the six of its direction that share a link with it: their
// slots run from three before its own to three after.
void Position::KillAround(int line) {
  const int first = Geo().lines[line].slot - 3;
  uint8_t* at = &count_[first];
  const uint64_t before = Load8(at);
  Store8(at, before | (kSeven << 7));
  const unsigned was4 = LanesEqual(before, 4) & 0x7F;
  const unsigned was3 = LanesEqual(before, 3) & 0x7F;
  Flip(legal_, first, was4);
  Flip(near_, first, was3);
  legalCount_ -= kBitsIn[was4];
  nearCount_ -= kBitsIn[was3];
}

void Position::Play(Move m) {
  const int cell = m.cell();
  Occupy(cell);
  if (m.spare()) {
    --spares_;
    return;
  }
  const Line& line = Geo().lines[m.line()];
  for (int k = 0; k < 4; ++k) cell_[line.cells[k]] |= static_cast<uint8_t>(0x10 << line.dir);
  KillAround(m.line());
  for (uint16_t c : line.cells) {
    if (cell_[c] & kPink) {
      cell_[c] &= static_cast<uint8_t>(~kPink);
      ++spares_;
    }
  }
  ++score_;
}

// Index of the n-th set bit of the words. Walked with the popcount
// instruction where the processor has one, which the x86-64 baseline lacks.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
int NthSetBit(const uint64_t* words, int n) {
  int w = 0;
  for (int c; n >= (c = std::popcount(words[w])); ++w) n -= c;
  uint64_t x = words[w];
  for (; n > 0; --n) x &= x - 1;
  return w * 64 + std::countr_zero(x);
}

Move Position::NthLineMove(int n) const {
  return LineMove(Geo().lineOfSlot[NthSetBit(legal_.w.data(), n)]);
}

int Position::NthNearLine(int n) const {
  return Geo().lineOfSlot[NthSetBit(near_.w.data(), n)];
}

void Position::Moves(MoveList& out) const {
  out.size = 0;
  legal_.each([&](int slot) { out.push(LineMove(Geo().lineOfSlot[slot])); });
  if (out.size == 0 && spares_ > 0) SpareMoves(out);
}

// A spare token only where it brings a line within reach: the free cells of
// live lines one token short; with no such line, of the fullest lines that
// the tokens held can still fill.
void Position::SpareMoves(MoveList& out) const {
  const Geometry& g = Geo();
  Bits<kCells> cells;
  auto addFree = [&](int line) {
    for (uint16_t c : g.lines[line].cells) {
      if (!Occupied(c)) cells.set(c);
    }
  };
  bool near = false;
  near_.each([&](int slot) {
    addFree(g.lineOfSlot[slot]);
    near = true;
  });
  if (!near && spares_ >= 2) {
    const int lowest = std::max(0, 4 - spares_);
    bool found = false;
    for (int want = 2; want >= lowest && !found; --want) {
      for (int s = 0; s + 8 <= kSlots; s += 8) {
        for (unsigned m = LanesEqual(Load8(&count_[s]), static_cast<unsigned>(want)); m != 0;
             m &= m - 1) {
          addFree(g.lineOfSlot[s + std::countr_zero(m)]);
          found = true;
        }
      }
    }
  }
  cells.each([&](int cell) { out.push(Move::OfSpare(cell)); });
}

int Position::NthFreeCell(int n) const {
  int cell = 0;
  for (;; ++cell) {
    if (!Occupied(cell) && n-- == 0) return cell;
  }
}

bool Position::RulesOver() const {
  return legalCount_ == 0 && (spares_ == 0 || free_ == 0);
}

}  // namespace engine
