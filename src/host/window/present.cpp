#include "host/window/present.h"

#include <algorithm>
#include <cstring>

namespace quinta::host::window {

void ScaleNearest(const uint32_t* from, int w, int h, uint8_t* image, int pitch, int areaW,
                  int areaH, const Rect& to) {
  if (w <= 0 || h <= 0 || to.w <= 0 || to.h <= 0) return;
  const int x0 = std::max(0, to.x), x1 = std::min(areaW, to.x + to.w);
  const int y0 = std::max(0, to.y), y1 = std::min(areaH, to.y + to.h);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<int> column(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) column[x - x0] = static_cast<int>(int64_t{x - to.x} * w / to.w);
  const int k = to.w % w == 0 && to.x >= 0 ? to.w / w : 0;
  int previous = -1;
  uint8_t* previousRow = nullptr;
  for (int y = y0; y < y1; ++y) {
    const int sy = static_cast<int>(int64_t{y - to.y} * h / to.h);
    uint8_t* row = image + static_cast<size_t>(y) * pitch + static_cast<size_t>(x0) * 4;
    if (sy == previous) {
      std::memcpy(row, previousRow, static_cast<size_t>(x1 - x0) * 4);
    } else {
      const uint32_t* in = from + static_cast<size_t>(sy) * w;
      auto* out = reinterpret_cast<uint32_t*>(row);
      if (k > 0) {
        // A whole factor across: each pixel k times, with no look-up.
        for (int x = x0 - to.x; x < x1 - to.x; x += k, out += k)
          std::fill(out, out + std::min(k, x1 - to.x - x), in[x / k]);
      } else {
        for (size_t i = 0; i < column.size(); ++i) out[i] = in[column[i]];
      }
      previous = sy;
    }
    previousRow = row;
  }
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
}

void Presenter::Show(const machine::Picture* picture, const Rect& to) {
  const bool fresh = picture != nullptr;
  if (fresh) {
    w_ = picture->width;
    h_ = picture->height;
    pixels_.resize(static_cast<size_t>(w_) * h_);
    const uint8_t* in = picture->rgb.data();
    const SDL_PixelFormat& f = *format_;
    for (uint32_t& p : pixels_) {
      p = (uint32_t{static_cast<uint8_t>(in[0] >> f.Rloss)} << f.Rshift) |
          (uint32_t{static_cast<uint8_t>(in[1] >> f.Gloss)} << f.Gshift) |
          (uint32_t{static_cast<uint8_t>(in[2] >> f.Bloss)} << f.Bshift) | f.Amask;
      in += 3;
    }
  }
  if (renderer_ != nullptr) {
    ShowRendered(fresh, to);
  } else {
    ShowSoftware(fresh, to);
  }
}

void Presenter::ShowSoftware(bool fresh, const Rect& to) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || pixels_.empty()) return;
  const bool layout =
      s != surface_ || to.x != last_.x || to.y != last_.y || to.w != last_.w || to.h != last_.h;
  if (!layout && !fresh) {
    SDL_UpdateWindowSurface(window_);  // uncovered: the image is still right
    return;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  // The bars are painted only when the picture moved or the image is new.
  if (layout) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  ScaleNearest(pixels_.data(), w_, h_, static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h, to);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (layout) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_Rect r{std::max(0, to.x), std::max(0, to.y), std::min(s->w, to.w), std::min(s->h, to.h)};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
  surface_ = s;
  last_ = to;
}

void Presenter::ShowRendered(bool fresh, const Rect& to) {
  if (fresh) {
    int tw = 0, th = 0;
    if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
    if (texture_ == nullptr || tw != w_ || th != h_) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w_, h_);
    }
    if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, pixels_.data(), w_ * 4);
  }
  const SDL_Rect dst{to.x, to.y, to.w, to.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace quinta::host::window
