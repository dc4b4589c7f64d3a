#pragma once

#include <string>
#include <string_view>

namespace ripple {

// The terminal's title, as xterm and the terminals after it take it: the
// title in use is saved on the terminal's title stack when the terminal is
// taken over, the program's own is set as each image ends, and the saved
// one comes back when the terminal is given back (TerminalSession's enter
// and leave sequences hold the saving and the restoring). A terminal
// without the stack ignores both.
inline constexpr std::string_view kSaveTitle = "\x1b[22;2t";
inline constexpr std::string_view kRestoreTitle = "\x1b[23;2t";

// The title that answers, once, the first key typed that ends many terminal
// programs but not this one (Ctrl+C, q, Ctrl+D); the next image's title
// takes its place.
inline constexpr std::string_view kEscHint =
    "ripple \u2014 Esc ends ripple; Ctrl+C, q and Ctrl+D do not";

// Sets the title: OSC 2, the text, BEL. The text is the program's own and
// holds no control character.
inline std::string TitleSequence(std::string_view title) {
  return "\x1b]2;" + std::string(title) + "\x07";
}

}  // namespace ripple
