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
  static GetGeometry f = [] {
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return lib != nullptr ? reinterpret_cast<GetGeometry>(dlsym(lib, "XGetGeometry")) : nullptr;
  }();
  return f;
}

bool X11Size(SDL_Window* window, int& w, int& h) {
  SDL_SysWMinfo info;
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

void DrawableSize(SDL_Window* window, int& w, int& h) {
  w = h = 0;
  if (window == nullptr || X11Size(window, w, h)) return;
  SDL_GetWindowSizeInPixels(window, &w, &h);
}

void PointSize(SDL_Window* window, int& w, int& h) {
  w = h = 0;
  if (window == nullptr || X11Size(window, w, h)) return;
  SDL_GetWindowSize(window, &w, &h);
}

}  // namespace quinta::host::window
