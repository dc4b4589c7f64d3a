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

XErrorHandler previous_error_handler = nullptr;

// SDL wakes its wait for events by sending an event to the window, over a
// connection of its own; one sent as the window is being destroyed (Esc)
// meets a window that is gone, which that connection hears of only as SDL
// closes it, and Xlib's own handler would then end the process with status
// 1. Every other error goes to the handler that was there.
extern "C" int IgnoreWakeUpOfGoneWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_error_handler != nullptr ? previous_error_handler(display, error) : 0;
}

}  // namespace

void IgnoreWakeUpsOfGoneWindows() {
  if (previous_error_handler == nullptr) {
    previous_error_handler = XSetErrorHandler(IgnoreWakeUpOfGoneWindow);
  }
}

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

}  // namespace ripple
