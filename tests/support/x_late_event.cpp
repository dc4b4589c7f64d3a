// Sends a window what a drag from another program sends it, from a source
// window that is already gone: a drop target answers the source, and the
// answer reaches the X server after the source has left. This is how a
// late event to a gone window happens on a busy desktop.
//
//   x_late_event WINDOW_ID
//
// Exit 0 once the events are sent, 2 when the display cannot be opened.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The target may itself be gone by the time the events arrive; that is
// for the test to judge, not a failure of this tool.
extern "C" int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

void SendDnd(Display* display, Window target, const char* message, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.format = 32;
  event.xclient.message_type = XInternAtom(display, message, False);
  for (int k = 0; k < 5; ++k) event.xclient.data.l[k] = data[k];
  XSendEvent(display, target, False, NoEventMask, &event);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x_late_event WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_late_event: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const auto target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  const auto source = static_cast<long>(gone);
  SendDnd(
      display, target, "XdndEnter",
      {source, 5L << 24, static_cast<long>(XInternAtom(display, "text/uri-list", False)), 0, 0});
  SendDnd(display, target, "XdndPosition",
          {source, 0, (10L << 16) | 10, CurrentTime,
           static_cast<long>(XInternAtom(display, "XdndActionCopy", False))});
  SendDnd(display, target, "XdndLeave", {source, 0, 0, 0, 0});
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
