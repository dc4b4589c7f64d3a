// The terminal as a module the program loads when the terminal is chosen,
// so that no other run links libchafa and GLib.
#include "platform/terminal/terminal_display.h"

extern "C" const ripple::DisplayModule* ripple_display_module() {
  static constexpr ripple::DisplayModule kModule{ripple::kDisplayInterfaceVersion,
                                                 &ripple::kTerminalDisplay};
  return &kModule;
}
