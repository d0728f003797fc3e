#include "engine/position.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/start.h"

namespace quinta::engine {

namespace {

constexpr uint64_t kFive = 0x0000000101010101ULL;   // lanes 0..4
constexpr uint64_t kSeven = 0x0001010101010101ULL;  // lanes 0..6
// The place of the cell in each of the five windows through it: 4 in the
// one ending on it, 0 in the one starting on it.
constexpr uint64_t kPlaces = 0x0000000001020304ULL;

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

// The cells a set of windows side by side covers, counted: by the mask of
// the windows (bit i: the window i steps on from the first), the number of
// them on each cell from the first window's start.
template <int N>
struct Covers {
  alignas(16) std::array<std::array<uint8_t, 16>, 1 << N> at;
};
template <int N>
constexpr Covers<N> CoversOf() {
  Covers<N> c{};
  for (unsigned m = 0; m < (1u << N); ++m) {
    for (int i = 0; i < N; ++i) {
      if ((m >> i) & 1) {
        for (int k = 0; k < 5; ++k) ++c.at[m][i + k];
      }
    }
  }
  return c;
}
constexpr Covers<5> kThroughCovers = CoversOf<5>();  // the windows through a token
constexpr Covers<7> kKillCovers = CoversOf<7>();     // the windows a line kills
// A step in each direction, in cells.
constexpr int kCellStep[4] = {1, kSize + 1, kSize, kSize - 1};

}  // namespace

Position Position::Start() {
  Board b;
  for (const StartCell& c : kStartCells) {
    b.occupied[c.col][c.row] = true;
    if (c.pinkPawn) b.pinkPawn[c.col][c.row] = true;
  }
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
      if (board.occupied[c][r]) {
        --p.free_;
      } else {
        p.freeCells_.set(cell);
      }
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
    uint8_t places = 0;
    for (int k = 0; k < 5; ++k)
      places = static_cast<uint8_t>(places + k * p.Occupied(line.cells[k]));
    p.places_[line.slot] = places;
    if (p.count_[line.slot] == 3) {
      p.near_.set(line.bit);
      ++p.nearCount_;
    }
    if (p.count_[line.slot] == 4) {
      p.legal_.set(line.bit);
      ++p.legalCount_;
    }
  }
  p.legalWords_ = p.legal_.NonZero();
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

// Out of line for the uniform pick, which runs faster so; the list walk
// takes it inline.
Move Position::LineMoveAt(int slot) const {
  return LineMoveOf(slot, places_[slot]);
}

// The five windows through the cell in each direction are one run of slots:
// counted up together, and only the few lines whose count crosses 3 or 4
// change the sets. Sums are kept in locals, since a store to a count may
// alias anything.
void Position::Occupy(int cell) {
  const Geometry& g = Geo();
  cell_[cell] |= kOccupied;
  freeCells_.clear(cell);
  --free_;
  // Every lane goes up by one: a live 4 leaves the line moves, a 3 joins
  // them, a 2 becomes one short. Per direction, the lanes whose bit in the
  // line moves flips, and those whose bit in the lines one short flips.
  unsigned legalFlip[4], nearFlip[4];
  int legal = legalCount_, near = nearCount_;
  uint64_t before[4];
  for (int d = 0; d < 4; ++d) before[d] = Load8(&count_[g.firstThrough[d][cell]]);
  for (int d = 0; d < 4; ++d) Store8(&count_[g.firstThrough[d][cell]], before[d] + kFive);
  for (int d = 0; d < 4; ++d) {
    uint8_t* at = &places_[g.firstThrough[d][cell]];
    Store8(at, Load8(at) + kPlaces);
  }
#if defined(__SSE2__) && defined(__x86_64__)
  // Two directions to a register. A match is -1 in its byte, so that the
  // differences of matches are the changes of the counts, lane by lane.
  const __m128i lanes = _mm_set1_epi64x(static_cast<long long>(kFive * 0xFF));
  __m128i legalDelta = _mm_set1_epi8(2), nearDelta = _mm_set1_epi8(2);  // kept >= 0
  for (int h = 0; h < 2; ++h) {
    const __m128i v = _mm_set_epi64x(static_cast<long long>(before[2 * h + 1]),
                                     static_cast<long long>(before[2 * h]));
    const __m128i is4 = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(4)), lanes);
    const __m128i is3 = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(3)), lanes);
    const __m128i is2 = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(2)), lanes);
    const auto legalMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is4, is3)));
    const auto nearMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is3, is2)));
    legalFlip[2 * h] = legalMask & 0xFF;
    legalFlip[2 * h + 1] = legalMask >> 8;
    nearFlip[2 * h] = nearMask & 0xFF;
    nearFlip[2 * h + 1] = nearMask >> 8;
    legalDelta = _mm_add_epi8(legalDelta, _mm_sub_epi8(is4, is3));
    nearDelta = _mm_add_epi8(nearDelta, _mm_sub_epi8(is3, is2));
  }
  // Summed over the sixteen bytes, less the 2 each started from.
  const __m128i zero = _mm_setzero_si128();
  const __m128i legalSum = _mm_sad_epu8(legalDelta, zero);
  const __m128i nearSum = _mm_sad_epu8(nearDelta, zero);
  legal += _mm_cvtsi128_si32(legalSum) + _mm_extract_epi16(legalSum, 4) - 32;
  near += _mm_cvtsi128_si32(nearSum) + _mm_extract_epi16(nearSum, 4) - 32;
#else
  for (int d = 0; d < 4; ++d) {
    const unsigned was4 = LanesEqual(before[d], 4) & 0x1F;
    const unsigned was3 = LanesEqual(before[d], 3) & 0x1F;
    const unsigned was2 = LanesEqual(before[d], 2) & 0x1F;
    legalFlip[d] = was4 | was3;
    nearFlip[d] = was3 | was2;
    legal += kBitsIn[was3] - kBitsIn[was4];
    near += kBitsIn[was2] - kBitsIn[was3];
  }
#endif
  uint64_t words = legalWords_;
  for (int d = 0; d < 4; ++d) {
    const int bit = g.firstBitThrough[d][cell];
    const int k = bit >> 6, shift = bit & 63;
    const uint64_t x = legal_.w[k] ^ (static_cast<uint64_t>(legalFlip[d]) << shift);
    legal_.w[k] = x;
    words = (words & ~(uint64_t{1} << k)) | (static_cast<uint64_t>(x != 0) << k);
    near_.w[k] ^= static_cast<uint64_t>(nearFlip[d]) << shift;
  }
  legalWords_ = words;
  legalCount_ = legal;
  nearCount_ = near;
}

// Each direction's nine cells from four steps before the token to four
// after, by the windows through it that entered or left.
void Position::CoverToken(int cell) {
  for (int d = 0; d < 4; ++d) {
    const uint64_t now = Load8(&count_[Geo().firstThrough[d][cell]]);
    const auto& enter = kThroughCovers.at[LanesEqual(now, 3) & 0x1F];
    const auto& leave = kThroughCovers.at[LanesEqual(now, 4) & 0x1F];
    uint8_t* at = &cover_[kCoverPad + cell - 4 * kCellStep[d]];
    for (int j = 0; j < 9; ++j)
      at[j * kCellStep[d]] = static_cast<uint8_t>(at[j * kCellStep[d]] + enter[j] - leave[j]);
  }
}

// Before the kill: the lines one short among those it kills leave.
void Position::CoverKill(const Line& l) {
  const int step = kCellStep[l.dir];
  const auto& covers = kKillCovers.at[LanesEqual(Load8(&count_[l.slot - 3]), 3) & 0x7F];
  uint8_t* at = &cover_[kCoverPad + l.cells[0] - 3 * step];
  for (int j = 0; j < 11; ++j) at[j * step] = static_cast<uint8_t>(at[j * step] - covers[j]);
}

void Position::KeepSpareCells() {
  if (coverKept_) return;
  cover_.fill(0);
  const Geometry& g = Geo();
  near_.each(near_.NonZero(), [&](int bit) {
    for (uint16_t c : g.lines[g.lineOfSlot[SlotOfBit(bit)]].cells) ++cover_[kCoverPad + c];
  });
  coverKept_ = true;
}

// The line and the six of its direction that share a link with it: their
// slots run from three before its own to three after.
void Position::KillAround(const Line& l) {
  uint8_t* at = &count_[l.slot - 3];
  const uint64_t before = Load8(at);
  Store8(at, before | (kSeven << 7));
  const unsigned was4 = LanesEqual(before, 4) & 0x7F;
  const unsigned was3 = LanesEqual(before, 3) & 0x7F;
  const int bit = l.bit - 3;
  const int k = bit >> 6, shift = bit & 63;
  const uint64_t x = legal_.w[k] ^ (static_cast<uint64_t>(was4) << shift);
  legal_.w[k] = x;
  legalWords_ = (legalWords_ & ~(uint64_t{1} << k)) | (static_cast<uint64_t>(x != 0) << k);
  near_.w[k] ^= static_cast<uint64_t>(was3) << shift;
  legalCount_ -= kBitsIn[was4];
  nearCount_ -= kBitsIn[was3];
}

void Position::Play(Move m) {
  if (m.spare()) {
    Occupy(m.code - kLineCodes);
    if (coverKept_) [[unlikely]]
      CoverToken(m.code - kLineCodes);
    --spares_;
    return;
  }
  const Line& line = Geo().lines[m.line()];
  Occupy(line.cells[m.code % 5]);
  if (coverKept_) [[unlikely]] {
    CoverToken(line.cells[m.code % 5]);
    CoverKill(line);
  }
  KillAround(line);
  // Links of the first four cells; pink pawns on any of the five are taken.
  const auto link = static_cast<uint8_t>(0x10 << line.dir);
  int taken = 0;
  for (int k = 0; k < 5; ++k) {
    uint8_t& c = cell_[line.cells[k]];
    taken += (c & kPink) >> 1;
    c = static_cast<uint8_t>((c & ~kPink) | (k < 4 ? link : 0));
  }
  spares_ = static_cast<int16_t>(spares_ + taken);
  ++score_;
}

namespace {

// Index of the n-th set bit of the words that words names. The line moves
// are few, a bit or two a word: walking their bits costs less than counting.
inline int NthSetBit(const uint64_t* w, uint64_t words, int n) {
  for (;; words &= words - 1) {
    const int k = std::countr_zero(words);
    for (uint64_t x = w[k]; x != 0; x &= x - 1) {
      if (n-- == 0) return k * 64 + std::countr_zero(x);
    }
  }
}

}  // namespace

// The same over all words, counted with the popcount instruction where the
// processor has one, which the x86-64 baseline lacks.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
int NthSetBitCounting(const uint64_t* w, int n) {
  int k = 0;
  for (int c; n >= (c = std::popcount(w[k])); ++k) n -= c;
  uint64_t x = w[k];
  for (; n > 0; --n) x &= x - 1;
  return k * 64 + std::countr_zero(x);
}

Move Position::NthLineMove(int n) const {
  return LineMoveAt(SlotOfBit(NthSetBit(legal_.w.data(), legalWords_, n)));
}

int Position::NthNearLine(int n) const {
  return Geo().lineOfSlot[SlotOfBit(NthSetBitCounting(near_.w.data(), n))];
}

void Position::Moves(MoveList& out) const {
  out.size = 0;
  EachLineMove([&](Move m) { out.push(m); });
  if (out.size == 0 && spares_ > 0) SpareMoves(out);
}

// A spare token only where it brings a line within reach: the free cells of
// live lines one token short; with no such line, of the fullest lines that
// the tokens held can still fill.
void Position::SpareMoves(MoveList& out) const {
  PushSpareCells(out, true, false);
}

void Position::WideMoves(MoveList& out) const {
  Moves(out);
  if (spares_ == 0 || out.size == 0 || out[0].spare()) return;
  PushSpareCells(out, false, true);
}

void Position::PushSpareCells(MoveList& out, bool fallback, bool skipPlayable) const {
  const Geometry& g = Geo();
  // Kept, the cells with a line one short through them are the moves.
  if (coverKept_ && nearCount_ > 0) {
    for (int k = 0; k < Bits<kCells>::kWords; ++k) {
      uint64_t covered = 0;
      for (int q = 0; q < 4; ++q) {
        const uint8_t* at = &cover_[kCoverPad + k * 64 + q * 16];
        unsigned bits = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        const __m128i n = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
        bits = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(n, _mm_setzero_si128()))) &
               0xFFFF;
#else
        for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(at[i] != 0) << i;
#endif
        covered |= static_cast<uint64_t>(bits) << (q * 16);
      }
      for (uint64_t x = covered & freeCells_.w[k]; x != 0; x &= x - 1) {
        const int cell = k * 64 + std::countr_zero(x);
        if (!skipPlayable || !IsPlayable(cell)) out.push(Move::OfSpare(cell));
      }
    }
    return;
  }
  // Every line's cells are or-ed in as words, whatever they overlap; the
  // free ones of those are the moves, in the order of the cells. Two words
  // spare, for the last lines' third word.
  std::array<uint64_t, Bits<kCells>::kWords + 2> marked{};
  auto addLine = [&](int line) {
    const LineCellBits& bits = g.cellBits[line];
    for (int i = 0; i < 3; ++i) marked[bits.word + i] |= bits.bits[i];
  };
  bool near = false;
  for (int k = 0; k < kSlotWords; ++k) {
    for (uint64_t x = near_.w[k]; x != 0; x &= x - 1) {
      addLine(g.lineOfSlot[SlotOfBit(k * 64 + std::countr_zero(x))]);
      near = true;
    }
  }
  if (!near && fallback && spares_ >= 2) {
    const int lowest = std::max(0, 4 - spares_);
    bool found = false;
    for (int want = 2; want >= lowest && !found; --want) {
      for (int s = 0; s + 8 <= kSlots; s += 8) {
        for (unsigned m = LanesEqual(Load8(&count_[s]), static_cast<unsigned>(want)); m != 0;
             m &= m - 1) {
          addLine(g.lineOfSlot[s + std::countr_zero(m)]);
          found = true;
        }
      }
    }
  }
  for (int k = 0; k < Bits<kCells>::kWords; ++k) {
    for (uint64_t x = marked[k] & freeCells_.w[k]; x != 0; x &= x - 1) {
      const int cell = k * 64 + std::countr_zero(x);
      if (!skipPlayable || !IsPlayable(cell)) out.push(Move::OfSpare(cell));
    }
  }
}

int Position::NthFreeCell(int n) const {
  return NthSetBitCounting(freeCells_.w.data(), n);
}

bool Position::RulesOver() const {
  return legalCount_ == 0 && (spares_ == 0 || free_ == 0);
}

}  // namespace quinta::engine
