// The terminal as a module the program loads when the terminal is chosen,
// so that no other run links libchafa and GLib.
#include "platform/terminal/terminal_display.h"

extern "C" const ripple::DisplayKind* ripple_display_kind() {
  return &ripple::kTerminalDisplay;
}
