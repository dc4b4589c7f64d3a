// The window as a module the program loads when the window is chosen, so
// that no other run links SDL.
#include "platform/window/sdl_window.h"

extern "C" const ripple::DisplayModule* ripple_display_module() {
  static constexpr ripple::DisplayModule kModule{ripple::kDisplayInterfaceVersion,
                                                 &ripple::kWindowDisplay};
  return &kModule;
}
