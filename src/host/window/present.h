// Puts the machine's pictures in the window. By default straight into the
// window's own image (a shared-memory image on X11), scaled here by nearest
// pixels; on request, or where the window's image is not 32 bits a pixel,
// through an SDL renderer.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/window/drawable.h"
#include "host/window/view.h"
#include "machine/machine.h"

namespace quinta::host::window {

// A pixel value of the window's image for each colour index.
using PixelTable = std::array<uint32_t, 256>;

// The window's image of the machine's screen, scaled by nearest pixels or,
// when smooth, as a whole multiple of it filtered down to the window's size
// (each window pixel the share of the machine pixels it covers: every
// machine pixel then has the same weight, only the window pixels across an
// edge between two of them mixed). It keeps what it drew, so that a new
// picture costs only the rows whose pixels or colours changed: the colour
// cycling of a picture changes every pixel's colour 60 times a second, and
// drawing every row was most of what the window cost.
class ScreenImage {
 public:
  // Draws `p` (nullptr: the last picture again) on the rectangle `to` of an
  // image of `pitch` bytes a row and areaW x areaH pixels; what lies outside
  // the image is left out. Every row is drawn when `whole`, when there is no
  // picture or when the picture or its place differ in size or position from
  // last time; else only the rows in which a pixel's index or the value of
  // an index it uses changed. Returns the rectangles drawn: none when the
  // image already showed the picture. Mixing is by bytes: pixel values of
  // 8 bits a colour.
  const std::vector<Rect>& Draw(const machine::IndexedPicture* p, const PixelTable& table,
                                uint8_t* image, int pitch, int areaW, int areaH, const Rect& to,
                                bool whole, bool smooth = false);

 private:
  struct Run {
    int from, count;  // a source column and its window pixels
    int mix;          // when not 0, one window pixel: this much (of 256) of from + 1
  };
  void Layout(int areaW, int areaH, const Rect& to);
  const uint32_t* Line(int sy, int slot);
  void Mark(int first, int end);

  int w_ = 0, h_ = 0;  // of the picture
  Rect to_;
  int areaW_ = 0, areaH_ = 0;
  bool smooth_ = false;
  std::vector<uint8_t> index_;                 // the picture drawn
  PixelTable table_{};                         // with these values
  std::vector<std::array<uint64_t, 4>> used_;  // the indices in each of its rows
  std::vector<Run> runs_;                      // across the visible columns
  std::vector<std::array<int, 2>> bands_;      // each source row's own window rows
  struct Mixed {
    int row = -1, mix = 0;  // the window row between a source row and the next
  };
  std::vector<Mixed> mixed_;
  std::vector<uint8_t> dirty_;      // of each source row, this time
  int x0_ = 0, x1_ = 0;             // the visible columns
  int uniform_ = 0;                 // window pixels of each source pixel, when all alike
  std::vector<uint32_t> lines_[2];  // scaled rows
  int lineRow_[2] = {-1, -1};       // the source rows they hold
  std::vector<Rect> drawn_;
  int bandFrom_ = -1, bandTo_ = -1;
};

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // False when no way of drawing could be set up.
  bool Open(SDL_Window* window, bool accelerated);
  void Close();  // before the window goes
  // The part of the window's image that shows, in pixels (its drawable
  // size on a high resolution desktop), which the rectangles are in.
  void Size(int& w, int& h) const;
  // Measures the window again (a round trip to an X server): after each of
  // its events, and while a full screen is awaited.
  void Measure();
  const WindowSizes& Measured() const { return measured_; }
  // Shows `picture` (nullptr: the last one again, as when the window was
  // uncovered) on `to`, black around it. False when the window already
  // showed it and nothing was sent.
  bool Show(const machine::IndexedPicture* picture, const Rect& to, bool smooth = false);

 private:
  bool ShowSoftware(const machine::IndexedPicture* picture, const Rect& to, bool smooth);
  void ShowRendered(const machine::IndexedPicture* picture, const Rect& to, bool smooth);

  SDL_Window* window_ = nullptr;
  WindowSizes measured_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* scaled_ = nullptr;  // the picture at a whole multiple, for smoothing
  bool bytes_ = false;             // pixel values of 8 bits a colour, mixed by bytes
  bool smoothShown_ = false;       // the last picture was drawn smooth
  SDL_PixelFormat* format_ = nullptr;
  PixelTable table_{};
  ScreenImage screen_;
  bool shown_ = false;              // a picture went into the window's image
  Rect last_;                       // where it went last time
  SDL_Surface* surface_ = nullptr;  // the window's image it went into
  int surfaceW_ = 0, surfaceH_ = 0;
  std::vector<uint32_t> pixels_;  // the renderer's picture
};

}  // namespace quinta::host::window
