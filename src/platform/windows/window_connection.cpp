// A window on Windows belongs to the system itself: there is no display
// server whose connection could be lost while the program runs.
#include <csignal>

#include "platform/window/x11_connection.h"

namespace ripple {

void WatchX11Connection(SDL_Window*) {}

bool X11ConnectionLost() {
  return false;
}

int ServerGoneSignal() {
  return SIGTERM;
}

}  // namespace ripple
