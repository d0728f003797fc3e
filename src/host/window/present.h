// Puts the machine's pictures in the window. By default straight into the
// window's own image (a shared-memory image on X11), scaled here by nearest
// pixels; on request, or where the window's image is not 32 bits a pixel,
// through an SDL renderer.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "host/window/view.h"
#include "machine/machine.h"

namespace quinta::host::window {

// Scales a w x h picture of 32-bit pixels by nearest pixels onto the
// rectangle `to` of an image of `pitch` bytes a row and areaW x areaH
// pixels; what lies outside the image is left out. Each output row is worked
// out once and copied where the rows repeat.
void ScaleNearest(const uint32_t* from, int w, int h, uint8_t* image, int pitch, int areaW,
                  int areaH, const Rect& to);

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // False when no way of drawing could be set up.
  bool Open(SDL_Window* window, bool accelerated);
  void Close();  // before the window goes
  // The window's size in pixels (its drawable size on a high resolution
  // desktop), which the rectangles are in.
  void Size(int& w, int& h) const;
  // Shows `picture` (nullptr: the last one again, as when the window was
  // uncovered) on `to`, black around it.
  void Show(const machine::Picture* picture, const Rect& to);

 private:
  void ShowSoftware(bool fresh, const Rect& to);
  void ShowRendered(bool fresh, const Rect& to);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int w_ = 0, h_ = 0;             // of the picture
  std::vector<uint32_t> pixels_;  // the picture in the window's pixel format
  SDL_PixelFormat* format_ = nullptr;
  Rect last_;                       // where the picture went last time
  SDL_Surface* surface_ = nullptr;  // the window's image it went into
};

}  // namespace quinta::host::window
