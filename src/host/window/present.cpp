#include "host/window/present.h"

#include <algorithm>
#include <cstring>

#include "host/window/drawable.h"

namespace quinta::host::window {

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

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

template <typename Runs>
void ExpandRuns(const uint8_t* in, const Runs& runs, const PixelTable& table, uint32_t* out) {
  for (const auto& r : runs) {
    const uint32_t v = table[in[r.from]];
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

}  // namespace

void ScreenImage::Layout(int areaW, int areaH, const Rect& to) {
  to_ = to;
  areaW_ = areaW;
  areaH_ = areaH;
  runs_.clear();
  bands_.assign(static_cast<size_t>(h_), {0, 0});
  x0_ = std::max(0, to.x);
  x1_ = std::min(areaW, to.x + to.w);
  const int y0 = std::max(0, to.y), y1 = std::min(areaH, to.y + to.h);
  if (w_ <= 0 || h_ <= 0 || to.w <= 0 || to.h <= 0 || x0_ >= x1_ || y0 >= y1) {
    x0_ = x1_ = 0;
    return;
  }
  for (int x = x0_; x < x1_; ++x) {
    const int sx = static_cast<int>(int64_t{x - to.x} * w_ / to.w);
    if (!runs_.empty() && runs_.back().from == sx) {
      ++runs_.back().count;
    } else {
      runs_.push_back({sx, 1});
    }
  }
  for (int y = y0; y < y1; ++y) {
    auto& band = bands_[static_cast<size_t>(int64_t{y - to.y} * h_ / to.h)];
    if (band[0] == band[1]) band[0] = y;
    band[1] = y + 1;
  }
  // A whole number of window pixels for every source pixel, in order, has
  // a faster way.
  uniform_ = runs_[0].count;
  for (size_t i = 0; i < runs_.size() && uniform_ != 0; ++i)
    if (runs_[i].count != uniform_ || runs_[i].from != runs_[0].from + static_cast<int>(i))
      uniform_ = 0;
  // Room for the runs' stores of 8 that go past the row's end.
  line_.assign(static_cast<size_t>(x1_ - x0_) + 8, 0);
}

void ScreenImage::DrawRow(int sy, uint8_t* image, int pitch) {
  const auto [from, to] = bands_[static_cast<size_t>(sy)];
  if (from == to) return;
  const uint8_t* in = index_.data() + static_cast<size_t>(sy) * w_;
  // Rows alike in a picture (its plain margins) are scaled once.
  if (lineRow_ < 0 || std::memcmp(in, index_.data() + static_cast<size_t>(lineRow_) * w_,
                                  static_cast<size_t>(w_)) != 0) {
    switch (uniform_) {
      case 1:
        Expand<1>(in + runs_[0].from, runs_.size(), table_, line_.data());
        break;
      case 2:
        Expand<2>(in + runs_[0].from, runs_.size(), table_, line_.data());
        break;
      case 3:
        Expand<3>(in + runs_[0].from, runs_.size(), table_, line_.data());
        break;
      case 4:
        Expand<4>(in + runs_[0].from, runs_.size(), table_, line_.data());
        break;
      default:
        ExpandRuns(in, runs_, table_, line_.data());
        break;
    }
    lineRow_ = sy;
  }
  const size_t bytes = static_cast<size_t>(x1_ - x0_) * 4;
  for (int y = from; y < to; ++y)
    std::memcpy(image + static_cast<size_t>(y) * pitch + static_cast<size_t>(x0_) * 4, line_.data(),
                bytes);
}

const std::vector<Rect>& ScreenImage::Draw(const machine::IndexedPicture* p,
                                           const PixelTable& table, uint8_t* image, int pitch,
                                           int areaW, int areaH, const Rect& to, bool whole) {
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
  if (p == nullptr || !SameRect(to, to_) || areaW != areaW_ || areaH != areaH_ || runs_.empty()) {
    Layout(areaW, areaH, to);
    whole = true;
  }
  std::array<uint64_t, 4> changed{};
  for (int i = 0; i < 256; ++i)
    if (table[i] != table_[i]) changed[i >> 6] |= uint64_t{1} << (i & 63);
  table_ = table;
  lineRow_ = -1;

  int bandFrom = -1, bandTo = -1;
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
    dirty = dirty || (used[0] & changed[0]) != 0 || (used[1] & changed[1]) != 0 ||
            (used[2] & changed[2]) != 0 || (used[3] & changed[3]) != 0;
    const auto [first, end] = bands_[static_cast<size_t>(sy)];
    if (!dirty || first == end) continue;
    DrawRow(sy, image, pitch);
    // Neighbouring rows go out as one rectangle.
    if (first != bandTo) {
      if (bandFrom >= 0) drawn_.push_back({x0_, bandFrom, x1_ - x0_, bandTo - bandFrom});
      bandFrom = first;
    }
    bandTo = end;
  }
  if (bandFrom >= 0) drawn_.push_back({x0_, bandFrom, x1_ - x0_, bandTo - bandFrom});
  return drawn_;
}

Presenter::~Presenter() {
  Close();
}

void Presenter::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (format_ != nullptr) SDL_FreeFormat(format_);
  texture_ = nullptr;
  renderer_ = nullptr;
  format_ = nullptr;
  surface_ = nullptr;
  shown_ = false;
}

bool Presenter::Open(SDL_Window* window, bool accelerated) {
  window_ = window;
  if (!accelerated) {
    // Else SDL would make the window's image a texture of a 3D renderer,
    // and load the 3D driver that the software path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s != nullptr && s->format->BytesPerPixel == 4) {
      format_ = SDL_AllocFormat(s->format->format);
      if (format_ != nullptr) return true;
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
  int realW = 0, realH = 0;
  DrawableSize(window_, realW, realH);
  if (realW > 0 && realH > 0) {
    w = std::min(w, realW);
    h = std::min(h, realH);
  }
}

bool Presenter::Show(const machine::IndexedPicture* picture, const Rect& to) {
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
    ShowRendered(picture, to);
    return true;
  }
  return ShowSoftware(picture, to);
}

bool Presenter::ShowSoftware(const machine::IndexedPicture* picture, const Rect& to) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || (picture == nullptr && !shown_)) return false;
  const bool layout =
      s != surface_ || s->w != surfaceW_ || s->h != surfaceH_ || !SameRect(to, last_) || !shown_;
  if (!layout && picture == nullptr) {
    SDL_UpdateWindowSurface(window_);  // uncovered: the image is still right
    return true;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  // The bars are painted only when the picture moved or the image is new.
  if (layout) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  const std::vector<Rect>& drawn = screen_.Draw(picture, table_, static_cast<uint8_t*>(s->pixels),
                                                s->pitch, s->w, s->h, to, layout);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  surface_ = s;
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

void Presenter::ShowRendered(const machine::IndexedPicture* picture, const Rect& to) {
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
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace quinta::host::window
