#include "platform/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstring>

namespace ripple {

namespace {

volatile std::sig_atomic_t connection_lost = 0;

// Called by Xlib when the connection breaks; it may return only because
// the exit handler below lets the process go on.
extern "C" int NoteConnectionLost(Display*) {
  connection_lost = 1;
  return 0;
}

// In place of Xlib's exit(1): the display is marked dead and the call
// that found out returns.
extern "C" void GoOnWithoutTheServer(Display*, void*) {
  connection_lost = 1;
}

}  // namespace

void WatchX11Connection(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(NoteConnectionLost);
  XSetIOErrorExitHandler(info.info.x11.display, GoOnWithoutTheServer, nullptr);
}

bool X11ConnectionLost() {
  return connection_lost != 0;
}

int ServerGoneSignal() {
  return SIGHUP;
}

}  // namespace ripple
