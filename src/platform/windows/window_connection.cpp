// A window on Windows belongs to the system itself: there is no display
// server whose connection could be lost while the program runs, and the
// title SDL gives the window is UTF-16, the same in every code page; the
// system itself makes a window fullscreen.
#include <csignal>

#include "platform/window/x11_connection.h"
#include "platform/window/x11_title.h"
#include "platform/window/x11_window_manager.h"

namespace ripple {

void WatchX11Connection(SDL_Window*) {}

void IgnoreErrorsAboutGoneWindows() {}

bool X11ConnectionLost() {
  return false;
}

int ServerGoneSignal() {
  return SIGTERM;
}

void SetX11Title(SDL_Window*, const std::string&) {}

bool WindowManagerPresent(SDL_Window*) {
  return true;
}

}  // namespace ripple
