#include "app/displays.h"

#include <array>

#include "platform/headless/headless_display.h"
#ifdef RIPPLE_HAS_WINDOW
#include "platform/window/window_kind.h"
#endif
#ifdef RIPPLE_HAS_TERMINAL
#include "platform/terminal/terminal_kind.h"
#endif
#ifdef RIPPLE_LINKED_DISPLAYS
#ifdef RIPPLE_HAS_WINDOW
#include "platform/window/sdl_window.h"
#endif
#if defined(RIPPLE_HAS_TERMINAL) && defined(_WIN32)
#include "platform/windows/console_display.h"
#elif defined(RIPPLE_HAS_TERMINAL)
#include "platform/terminal/terminal_display.h"
#endif
#else
#include "app/display_modules.h"
#endif

namespace ripple {

namespace {

#ifdef RIPPLE_LINKED_DISPLAYS
// Linked into the program (on Windows, where the program is one file).
#else
// The window and the terminal are modules of their own, loaded only when
// they are tried, so that a run without them links neither SDL nor chafa.
// Each comes in a package of its own, which a machine that only records
// leaves out.
#ifdef RIPPLE_HAS_WINDOW
constexpr char kWindowModule[] = "ripple_window.so";
constexpr char kWindowPackage[] = "ripple-window";
constexpr DisplayKind kWindowDisplay =
    ModuleDisplay<kWindowDescription, kWindowModule, kWindowPackage>();
#endif
#ifdef RIPPLE_HAS_TERMINAL
constexpr char kTerminalModule[] = "ripple_terminal.so";
constexpr char kTerminalPackage[] = "ripple-terminal";
constexpr DisplayKind kTerminalDisplay =
    ModuleDisplay<kTerminalDescription, kTerminalModule, kTerminalPackage>();
#endif
#endif

// The table of displays. A new display is a folder of src/platform with its
// DisplayKind, and one line here (a module also its entry above).
constexpr std::array kDisplays = {
#ifdef RIPPLE_HAS_WINDOW
    &kWindowDisplay,
#endif
#ifdef RIPPLE_HAS_TERMINAL
    &kTerminalDisplay,
#endif
    &kHeadlessDisplay,
};

}  // namespace

std::span<const DisplayKind* const> BuiltDisplays() {
  return kDisplays;
}

const DisplayKind* FindDisplay(std::string_view name) {
  for (const DisplayKind* kind : kDisplays) {
    if (kind->name == name) return kind;
  }
  return nullptr;
}

const DisplayKind& TypedKeysDisplay() {
  for (const DisplayKind* kind : kDisplays) {
    if (kind->typed_keys) return *kind;
  }
  return kHeadlessDisplay;
}

std::string DisplayNames(std::string_view separator) {
  std::string names(kAutoDisplay);
  for (const DisplayKind* kind : kDisplays) {
    names += separator;
    names += kind->name;
  }
  return names;
}

}  // namespace ripple
