// A display module that the program must refuse: one whose entry gives no
// display (RIPPLE_FAKE_NO_DISPLAY), or one built for another version of
// the display interface (RIPPLE_FAKE_INTERFACE).
#include <cstdint>

#include "platform/display.h"

extern "C" const ripple::DisplayModule* ripple_display_module() {
#if defined(RIPPLE_FAKE_NO_DISPLAY)
  return nullptr;
#else
  static const ripple::DisplayModule kModule{RIPPLE_FAKE_INTERFACE, nullptr};
  return &kModule;
#endif
}
