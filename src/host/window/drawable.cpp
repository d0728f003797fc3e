/*
 * Asks the X server itself for a window's size when SDL runs on X11, and uses SDL's figures when
 * that query does not apply or fails; a null window measures as all zeros.
 */
#include "host/window/drawable.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace quinta::host::window {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                               unsigned*, unsigned*);

// From the X library SDL already loaded: none is loaded for another driver,
// and the module needs no link of its own to it.
GetGeometry XGeometry() {
  // Looked up once and kept, even when null, so the first call must come after SDL has X11
  // running; X11Size checks the subsystem before calling.
  static GetGeometry f = [] {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return lib != nullptr ? reinterpret_cast<GetGeometry>(dlsym(lib, "XGetGeometry")) : nullptr;
  }();
  return f;
}

bool X11Size(SDL_Window* window, int& w, int& h) {
  SDL_SysWMinfo info;
  // SDL reads this version to tell which struct layout the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const GetGeometry get = XGeometry();
  if (get == nullptr) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (get(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border,
          &depth) == 0)
    return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}
#else
bool X11Size(SDL_Window*, int&, int&) {
  return false;
}
#endif

}  // namespace

WindowSizes MeasureWindow(SDL_Window* window) {
  WindowSizes s;
  if (window == nullptr) return s;
  if (X11Size(window, s.pixelsW, s.pixelsH)) {
    s.pointsW = s.pixelsW;
    s.pointsH = s.pixelsH;
    return s;
  }
  // These differ on a scaled desktop: at scale 2, 800x600 points are 1600x1200 pixels.
  SDL_GetWindowSizeInPixels(window, &s.pixelsW, &s.pixelsH);
  SDL_GetWindowSize(window, &s.pointsW, &s.pointsH);
  return s;
}

}  // namespace quinta::host::window
