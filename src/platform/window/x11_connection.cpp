#include "platform/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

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

// The window's own, and the handler that was there before (SDL's, which
// hands on to Xlib's message and exit).
Window own_window = 0;
XErrorHandler previous_error_handler = nullptr;

// A window of another program can go at any moment, and SDL answers some
// of what other programs send (a drag's status to its source window): the
// answer may reach the server after the window has gone, which refuses it
// with BadWindow. That is no fault of this program, and the run goes on.
// SDL also wakes its wait for events by sending an event to the program's
// own window, over a connection of its own; one sent as the window is
// destroyed (Esc) meets a window that is gone, which that connection hears
// of only as SDL closes it at the very end. Every other error, and any
// other about the program's own window, takes the course it had.
extern "C" int IgnoreGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow &&
      (error->resourceid != own_window || error->request_code == X_SendEvent)) {
    return 0;
  }
  return previous_error_handler != nullptr ? previous_error_handler(display, error) : 0;
}

}  // namespace

void IgnoreErrorsAboutGoneWindows() {
  const XErrorHandler before = XSetErrorHandler(IgnoreGoneWindows);
  if (before != IgnoreGoneWindows) previous_error_handler = before;
}

void WatchX11Connection(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(NoteConnectionLost);
  XSetIOErrorExitHandler(info.info.x11.display, GoOnWithoutTheServer, nullptr);
  own_window = info.info.x11.window;
}

bool X11ConnectionLost() {
  return connection_lost != 0;
}

int ServerGoneSignal() {
  return SIGHUP;
}

}  // namespace ripple
