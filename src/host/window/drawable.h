// The window's real size in pixels. SDL takes a full screen it asked for as
// granted: with no window manager on X11 the window keeps its size while
// SDL's own figures say the desktop's.
#pragma once

#include <SDL2/SDL.h>

namespace quinta::host::window {

// The X server's figures on X11 (one round trip to it), SDL's elsewhere:
// in pixels, as the window's image and the renderer count them, and in the
// points of the mouse's events (the same on X11).
struct WindowSizes {
  int pixelsW = 0, pixelsH = 0, pointsW = 0, pointsH = 0;
};
WindowSizes MeasureWindow(SDL_Window* window);

}  // namespace quinta::host::window
