/*
 * Writes one title straight into a window's X11 properties through SDL's own display connection,
 * first as UTF-8 and then in the form PlainTitle gives, and returns without a change off X11 or
 * once the connection is lost.
 */
#include "platform/window/x11_title.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/image_title.h"
#include "platform/window/x11_connection.h"

namespace ripple {

namespace {

void SetProperty(::Display* display, Window window, const char* name, Atom type,
                 const std::string& bytes) {
  // False has the server create a name it does not know yet, rather than answer None.
  const Atom property = XInternAtom(display, name, False);
  // In format 8 the length counts bytes, so no closing null is sent; replacing drops the former
  // title whole.
  XChangeProperty(display, window, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
}

}  // namespace

void SetX11Title(SDL_Window* window, const std::string& utf8) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      X11ConnectionLost()) {
    return;
  }
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  SetProperty(display, xwindow, "_NET_WM_NAME", utf8_string, utf8);
  SetProperty(display, xwindow, "_NET_WM_ICON_NAME", utf8_string, utf8);
  const std::string plain = PlainTitle(utf8);
  SetProperty(display, xwindow, "WM_NAME", XA_STRING, plain);
  SetProperty(display, xwindow, "WM_ICON_NAME", XA_STRING, plain);
  // Xlib only queues the changes; unflushed, they could wait for a later call.
  XFlush(display);
}

}  // namespace ripple
