#pragma once

#include <SDL.h>

namespace ripple {

// Whether something manages the window's place and size: false only on X11
// with no window manager running (a kiosk, a bare xinit), where a request
// for fullscreen goes unanswered and the window must cover the screen by
// itself. Elsewhere (a window manager, Wayland's compositor) true.
bool WindowManagerPresent(SDL_Window* window);

}  // namespace ripple
