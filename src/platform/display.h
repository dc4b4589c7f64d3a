#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/column_pace.h"
#include "input/key_script.h"
#include "input/keyboard_controller.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/result.h"

namespace ripple {

// What the command line asks of a display. A display takes what applies to
// it and ignores the rest.
struct DisplayRequest {
  std::optional<int> scale;  // a window's whole scale; default the largest that fits
  bool fit = false;          // the picture fills the window at any size (--scale=fit)
  bool fullscreen = false;
  std::string picture_folder = ".";  // where a screenshot goes
  // The keys of a display that takes typed keys (--keys or --keys-file):
  // such a display takes the reader over. Null without a script.
  KeyScriptReader* key_script = nullptr;
  // The keys come from redirected standard input: the display only shows.
  bool input_redirected = false;
};

// Where the program runs: a keyboard and what shows the screen. It is
// opened (DisplayKind::open) before the run, its keys and its presenter
// are handed to the machine, and it is closed after the run, when the
// screen has been given back.
class Display {
 public:
  virtual ~Display() = default;

  virtual KeySource& keys() = 0;
  virtual Presenter& presenter() = 0;

  // The keyboard the user types on, which can hand the player its keys;
  // null for a display whose keys are a script.
  virtual KeyboardController* keyboard() { return nullptr; }

  // What the display needs done while the program waits on redirected
  // standard input: called about every 50 ms (a window answers its events
  // this way), returning false once the display was closed by the user,
  // which ends the input. Empty for a display that needs nothing.
  virtual std::function<bool()> WhileWaiting() { return {}; }

  // What keeps the keyboard live and the picture current while a paced
  // image waits for the time of its next column; null for a display with
  // nothing to watch, where the program simply sleeps.
  virtual ColumnWait* column_wait() { return nullptr; }

  // Lets go of whatever the display still holds, and says what went wrong
  // with it during the run (a window that could not be opened, a terminal
  // that could not be taken over), for the report after the run's own.
  virtual Result<void> Close() = 0;
};

// Everything a display a person types at implements, in one: it is a
// Display, hands the key events it reads to its keyboard (KeyEvents: the
// keyboard then owns every rule about keys), shows the screen (Presenter)
// and keeps its events answered between the columns of a paced image
// (ColumnWait). The window, the terminal, the page and the Windows console
// are such displays; the headless display, typed by a script, is only a
// Display and a Presenter.
class InteractiveDisplay : public Display, public KeyEvents, public Presenter, public ColumnWait {
 public:
  KeySource& keys() override { return keyboard_; }
  KeyboardController* keyboard() override { return &keyboard_; }
  Presenter& presenter() override { return *this; }
  ColumnWait* column_wait() override { return this; }

 protected:
  KeyboardController keyboard_{*this};
};

// One entry of the table of displays that --display chooses from.
struct DisplayKind {
  std::string_view name;  // as --display=NAME writes it
  // Its lines in --help, each "  --display=NAME  what it is\n".
  std::string_view help;
  // What --help says of it after the options, lines of at most 80
  // characters: its keys and where its picture goes, as this system has
  // them. Empty for a display with nothing more to say.
  std::string_view notes;
  // Said before the reason when the display named on the command line
  // does not open: "cannot open a window".
  std::string_view cannot_open;
  // What is missing when --display=auto finds it does not open: "no
  // graphical display".
  std::string_view absent;
  // The display is tried by --display=auto, in the order of the table; the
  // help of auto then names it so: "a window when a graphical display opens".
  bool automatic = false;
  std::string_view auto_help;
  // Its keyboard is typed by --keys or by redirected standard input: auto
  // takes it when --keys is given, --keys goes with no other display, and it
  // does not open without either.
  bool typed_keys = false;
  Result<std::unique_ptr<Display>> (*open)(const DisplayRequest& request) = nullptr;
  // The library the display runs with and its version, as --version says
  // it ("SDL 2.26.5"); null for a display that needs none.
  std::string (*library_version)() = nullptr;
};

// A display's description completed with how it opens and what library it
// runs with.
constexpr DisplayKind WithOpening(DisplayKind description,
                                  Result<std::unique_ptr<Display>> (*open)(const DisplayRequest&),
                                  std::string (*library_version)()) {
  description.open = open;
  description.library_version = library_version;
  return description;
}

// What a display built as a module of its own gives the program through its
// one C entry point, kDisplayModuleEntry: the version of this interface it
// was built with, and its DisplayKind, which lives as long as the program.
// A module of another version of the program (whose DisplayKind or Display
// may differ) is refused by the version before anything of it is used.
inline constexpr std::uint32_t kDisplayInterfaceVersion = 2;
struct DisplayModule {
  std::uint32_t interface_version = 0;
  const DisplayKind* kind = nullptr;
};
inline constexpr const char* kDisplayModuleEntry = "ripple_display_module";

}  // namespace ripple
