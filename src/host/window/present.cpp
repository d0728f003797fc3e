#include "host/window/present.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quinta::host::window {

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A set of 256 bits in four words: index 200 is bit 8 of word 3. Draw intersects it with the
// changed colours.
std::array<uint64_t, 4> IndicesIn(const uint8_t* row, int n) {
  std::array<uint64_t, 4> used{};
  for (int i = 0; i < n; ++i) used[row[i] >> 6] |= uint64_t{1} << (row[i] & 63);
  return used;
}

// Each of n source pixels as k window pixels.
template <int K>
void Expand(const uint8_t* in, size_t n, const PixelTable& table, uint32_t* out) {
  for (size_t i = 0; i < n; ++i, out += K) {
    const uint32_t v = table[in[i]];
    for (int j = 0; j < K; ++j) out[j] = v;
  }
}

// b's share of 256 in a, byte by byte.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t share) {
  const uint32_t keep = 256 - share;
  const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share) >> 8) & 0xFF00FFu;
  const uint32_t ag =
      (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * share) & 0xFF00FF00u;
  return rb | ag;
}

// The window's image is written a whole row at a time and read by the
// display server, not by us: stores that bypass the cache spare reading
// each of its lines into the cache first.
void StoreRow(uint32_t* to, const uint32_t* from, size_t n) {
#if defined(__SSE2__)
  size_t i = 0;
  for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  for (; i < n; ++i) to[i] = from[i];
#else
  std::memcpy(to, from, n * 4);
#endif
}

// A row of b's share of 256 in a.
void MixRow(uint32_t* to, const uint32_t* a, const uint32_t* b, size_t n, uint32_t share) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - share));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(share));
  auto half = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 8);
  };
  for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i)
    to[i] = Mix(a[i], b[i], share);
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) to[i] = Mix(a[i], b[i], share);
}

template <typename Runs>
void ExpandRuns(const uint8_t* in, const Runs& runs, const PixelTable& table, uint32_t* out) {
  for (const auto& r : runs) {
    const uint32_t v = table[in[r.from]];
    if (r.mix != 0) {
      *out++ = Mix(v, table[in[r.from + 1]], static_cast<uint32_t>(r.mix));
      continue;
    }
    if (r.count <= 8) {
      // A fixed count the compiler turns into a few wide stores; the next
      // run overwrites what went past this one.
      for (int i = 0; i < 8; ++i) out[i] = v;
    } else {
      std::fill_n(out, r.count, v);
    }
    out += r.count;
  }
}

// Where window pixel i of n falls on m source pixels: the first it covers,
// and when smooth and it reaches into the next, that one's share of 256.
std::pair<int, int> Cover(int i, int n, int m, bool smooth) {
  const int64_t from = int64_t{i} * m, end = from + m;  // in 1/n of a source pixel
  const int s = static_cast<int>(from / n);
  const int64_t edge = int64_t{s + 1} * n;
  if (!smooth || end <= edge || s + 1 >= m) return {s, 0};
  return {s, static_cast<int>((end - edge) * 256 / m)};
}

}  // namespace

void ScreenImage::Layout(int areaW, int areaH, const Rect& to) {
  to_ = to;
  areaW_ = areaW;
  areaH_ = areaH;
  runs_.clear();
  bands_.assign(static_cast<size_t>(h_), {0, 0});
  mixed_.assign(static_cast<size_t>(h_), {});
  x0_ = std::max(0, to.x);
  x1_ = std::min(areaW, to.x + to.w);
  const int y0 = std::max(0, to.y), y1 = std::min(areaH, to.y + to.h);
  if (w_ <= 0 || h_ <= 0 || to.w <= 0 || to.h <= 0 || x0_ >= x1_ || y0 >= y1) {
    x0_ = x1_ = 0;
    return;
  }
  // A picture shown smaller than it is has nothing to smooth this way.
  const bool smoothX = smooth_ && to.w >= w_, smoothY = smooth_ && to.h >= h_;
  for (int x = x0_; x < x1_; ++x) {
    const auto [sx, mix] = Cover(x - to.x, to.w, w_, smoothX);
    if (mix == 0 && !runs_.empty() && runs_.back().from == sx && runs_.back().mix == 0) {
      ++runs_.back().count;
    } else {
      runs_.push_back({sx, 1, mix});
    }
  }
  for (int y = y0; y < y1; ++y) {
    const auto [sy, mix] = Cover(y - to.y, to.h, h_, smoothY);
    if (mix != 0) {
      mixed_[static_cast<size_t>(sy)] = {y, mix};
      continue;
    }
    auto& band = bands_[static_cast<size_t>(sy)];
    if (band[0] == band[1]) band[0] = y;
    band[1] = y + 1;
  }
  // A whole number of window pixels for every source pixel, in order, has
  // a faster way.
  uniform_ = runs_[0].count;
  for (size_t i = 0; i < runs_.size() && uniform_ != 0; ++i)
    if (runs_[i].count != uniform_ || runs_[i].mix != 0 ||
        runs_[i].from != runs_[0].from + static_cast<int>(i))
      uniform_ = 0;
  // Room for the runs' stores of 8 that go past the row's end.
  for (auto& line : lines_) line.assign(static_cast<size_t>(x1_ - x0_) + 8, 0);
}

// Source row sy scaled, in one of the two lines.
const uint32_t* ScreenImage::Line(int sy, int slot) {
  uint32_t* line = lines_[slot].data();
  const uint8_t* in = index_.data() + static_cast<size_t>(sy) * w_;
  // Rows alike in a picture (its plain margins) are scaled once.
  const int had = lineRow_[slot];
  if (had >= 0 &&
      std::memcmp(in, index_.data() + static_cast<size_t>(had) * w_, static_cast<size_t>(w_)) == 0)
    return line;
  switch (uniform_) {
    case 1:
      Expand<1>(in + runs_[0].from, runs_.size(), table_, line);
      break;
    case 2:
      Expand<2>(in + runs_[0].from, runs_.size(), table_, line);
      break;
    case 3:
      Expand<3>(in + runs_[0].from, runs_.size(), table_, line);
      break;
    case 4:
      Expand<4>(in + runs_[0].from, runs_.size(), table_, line);
      break;
    default:
      ExpandRuns(in, runs_, table_, line);
      break;
  }
  lineRow_[slot] = sy;
  return line;
}

// Neighbouring rows go out as one rectangle.
void ScreenImage::Mark(int first, int end) {
  if (first != bandTo_) {
    if (bandFrom_ >= 0) drawn_.push_back({x0_, bandFrom_, x1_ - x0_, bandTo_ - bandFrom_});
    bandFrom_ = first;
  }
  bandTo_ = end;
}

const std::vector<Rect>& ScreenImage::Draw(const machine::IndexedPicture* p,
                                           const PixelTable& table, uint8_t* image, int pitch,
                                           int areaW, int areaH, const Rect& to, bool whole,
                                           bool smooth) {
  drawn_.clear();
  if (p != nullptr && (p->width < 0 || p->height < 0 ||
                       p->index.size() < static_cast<size_t>(p->width) * p->height))
    return drawn_;
  if (p != nullptr && (p->width != w_ || p->height != h_)) {
    w_ = p->width;
    h_ = p->height;
    index_.assign(static_cast<size_t>(w_) * h_, 0);
    used_.assign(static_cast<size_t>(h_), {});
    runs_.clear();
  }
  if (p == nullptr || !SameRect(to, to_) || areaW != areaW_ || areaH != areaH_ || runs_.empty() ||
      smooth != smooth_) {
    smooth_ = smooth;
    Layout(areaW, areaH, to);
    whole = true;
  }
  std::array<uint64_t, 4> changed{};
  for (int i = 0; i < 256; ++i)
    if (table[i] != table_[i]) changed[i >> 6] |= uint64_t{1} << (i & 63);
  table_ = table;
  lineRow_[0] = lineRow_[1] = -1;

  dirty_.assign(static_cast<size_t>(h_), 0);
  for (int sy = 0; sy < h_; ++sy) {
    const size_t at = static_cast<size_t>(sy) * w_;
    bool dirty = whole;
    if (p != nullptr &&
        (whole || std::memcmp(&index_[at], &p->index[at], static_cast<size_t>(w_)) != 0)) {
      std::memcpy(&index_[at], &p->index[at], static_cast<size_t>(w_));
      used_[sy] = IndicesIn(&index_[at], w_);
      dirty = true;
    }
    const auto& used = used_[sy];
    dirty_[sy] = dirty || (used[0] & changed[0]) != 0 || (used[1] & changed[1]) != 0 ||
                 (used[2] & changed[2]) != 0 || (used[3] & changed[3]) != 0;
  }

  auto row = [&](int y) {
    return reinterpret_cast<uint32_t*>(image + static_cast<size_t>(y) * pitch +
                                       static_cast<size_t>(x0_) * 4);
  };
  bandFrom_ = bandTo_ = -1;
  // Row sy's line goes in slot sy % 2, so that the row before it is still
  // at hand for the window row the two share.
  for (int sy = 0; sy < h_; ++sy) {
    const auto [first, end] = bands_[static_cast<size_t>(sy)];
    const Mixed before = sy > 0 ? mixed_[static_cast<size_t>(sy - 1)] : Mixed{};
    const bool mixBefore = before.row >= 0 && (dirty_[sy] || dirty_[sy - 1]);
    const bool own = first != end && dirty_[sy];
    if (!mixBefore && !own) continue;
    const uint32_t* line = Line(sy, sy % 2);
    if (mixBefore) {
      const uint32_t* up = Line(sy - 1, (sy - 1) % 2);
      MixRow(row(before.row), up, line, static_cast<size_t>(x1_ - x0_),
             static_cast<uint32_t>(before.mix));
      Mark(before.row, before.row + 1);
    }
    if (own) {
      for (int y = first; y < end; ++y) StoreRow(row(y), line, static_cast<size_t>(x1_ - x0_));
      Mark(first, end);
    }
  }
  if (bandFrom_ >= 0) drawn_.push_back({x0_, bandFrom_, x1_ - x0_, bandTo_ - bandFrom_});
#if defined(__SSE2__)
  _mm_sfence();  // the rows are in memory before the server is told of them
#endif
  return drawn_;
}

Presenter::~Presenter() {
  Close();
}

void Presenter::Close() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  scaled_ = nullptr;
  if (format_ != nullptr) SDL_FreeFormat(format_);
  texture_ = nullptr;
  renderer_ = nullptr;
  format_ = nullptr;
  surface_ = nullptr;
  shown_ = false;
}

bool Presenter::Open(SDL_Window* window, bool accelerated) {
  window_ = window;
  Measure();
  if (!accelerated) {
    // Else SDL would make the window's image a texture of a 3D renderer,
    // and load the 3D driver that the software path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s != nullptr && s->format->BytesPerPixel == 4) {
      format_ = SDL_AllocFormat(s->format->format);
      if (format_ != nullptr) {
        const SDL_PixelFormat& f = *format_;
        bytes_ = f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0 && f.Rshift % 8 == 0 &&
                 f.Gshift % 8 == 0 && f.Bshift % 8 == 0;
        return true;
      }
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  } else {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  format_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  return format_ != nullptr;
}

void Presenter::Size(int& w, int& h) const {
  w = h = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
    w = s->w;
    h = s->h;
  }
  // A full screen not granted leaves SDL's image larger than the window:
  // the picture goes into the part that shows.
  if (measured_.pixelsW > 0 && measured_.pixelsH > 0) {
    w = std::min(w, measured_.pixelsW);
    h = std::min(h, measured_.pixelsH);
  }
}

void Presenter::Measure() {
  measured_ = MeasureWindow(window_);
}

bool Presenter::Show(const machine::IndexedPicture* picture, const Rect& to, bool smooth) {
  if (picture != nullptr) {
    const SDL_PixelFormat& f = *format_;
    for (size_t i = 0; i < table_.size(); ++i) {
      const auto& c = picture->colours[i];
      table_[i] = (uint32_t{static_cast<uint8_t>(c[0] >> f.Rloss)} << f.Rshift) |
                  (uint32_t{static_cast<uint8_t>(c[1] >> f.Gloss)} << f.Gshift) |
                  (uint32_t{static_cast<uint8_t>(c[2] >> f.Bloss)} << f.Bshift) | f.Amask;
    }
  }
  if (renderer_ != nullptr) {
    ShowRendered(picture, to, smooth);
    return true;
  }
  return ShowSoftware(picture, to, smooth && bytes_);
}

bool Presenter::ShowSoftware(const machine::IndexedPicture* picture, const Rect& to, bool smooth) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || (picture == nullptr && !shown_)) return false;
  // SDL makes the image anew after a size change, at times where the old
  // one was and as large, and blank: the mark tells the one drawn into.
  const bool layout = s != surface_ || s->userdata != this || s->w != surfaceW_ ||
                      s->h != surfaceH_ || !SameRect(to, last_) || !shown_ ||
                      smooth != smoothShown_;
  if (!layout && picture == nullptr) {
    SDL_UpdateWindowSurface(window_);  // uncovered: the image is still right
    return true;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  // The bars are painted only when the picture moved or the image is new.
  if (layout) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  const std::vector<Rect>& drawn = screen_.Draw(picture, table_, static_cast<uint8_t*>(s->pixels),
                                                s->pitch, s->w, s->h, to, layout, smooth);
  smoothShown_ = smooth;
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  surface_ = s;
  s->userdata = this;
  surfaceW_ = s->w;
  surfaceH_ = s->h;
  last_ = to;
  shown_ = true;
  if (layout) {
    SDL_UpdateWindowSurface(window_);
    return true;
  }
  if (drawn.empty()) return false;
  std::vector<SDL_Rect> rects;
  rects.reserve(drawn.size());
  for (const Rect& r : drawn) rects.push_back({r.x, r.y, r.w, r.h});
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  return true;
}

void Presenter::ShowRendered(const machine::IndexedPicture* picture, const Rect& to, bool smooth) {
  if (picture != nullptr) {
    const int w = picture->width, h = picture->height;
    pixels_.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels_.size() && i < picture->index.size(); ++i)
      pixels_[i] = table_[picture->index[i]];
    int tw = 0, th = 0;
    if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
    if (texture_ == nullptr || tw != w || th != h) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    }
    if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, pixels_.data(), w * 4);
  }
  const SDL_Rect dst{to.x, to.y, to.w, to.h};
  SDL_Texture* shown = texture_;
  if (smooth && texture_ != nullptr && to.w > 0 && to.h > 0) {
    // The picture at the whole multiple at or above the window's, then
    // filtered down to it.
    int w = 0, h = 0, sw = 0, sh = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    w *= std::max(1, (to.w + w - 1) / std::max(1, w));
    h *= std::max(1, (to.h + h - 1) / std::max(1, h));
    if (scaled_ != nullptr) SDL_QueryTexture(scaled_, nullptr, nullptr, &sw, &sh);
    if (scaled_ == nullptr || sw != w || sh != h) {
      if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
      scaled_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    if (scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = scaled_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown != nullptr) SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace quinta::host::window
