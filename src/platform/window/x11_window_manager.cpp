#include "platform/window/x11_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/window/x11_connection.h"

namespace ripple {

namespace {

// The window a property of type WINDOW names, or None.
Window WindowProperty(::Display* display, Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool WindowManagerPresent(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      X11ConnectionLost()) {
    return true;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  ::Display* display = info.info.x11.display;
  // A window manager of today names a child window of its own on the root
  // window, and that window names itself again: a name left behind by one
  // that has ended names no window, or another.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window child = WindowProperty(display, DefaultRootWindow(display), check);
  if (child == None) return false;
  // A child that has gone makes the request fail with BadWindow, which
  // Xlib would report on standard error: the error handler is SDL's, so
  // the property is read only where the child is still listed.
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  bool listed = false;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int k = 0; k < count; ++k) listed = listed || children[k] == child;
    if (children != nullptr) XFree(children);
  }
  return listed && WindowProperty(display, child, check) == child;
}

}  // namespace ripple
