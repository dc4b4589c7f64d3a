#pragma once

#include "platform/display.h"

namespace ripple {

// What the table of displays says of the terminal without loading it: its
// name, help and reports. The terminal's own code adds how it opens.
inline constexpr DisplayKind kTerminalDescription{
    .name = "terminal",
    .help =
        "  --display=terminal  the picture and the keys in this text terminal (sixel,\n"
        "                      kitty or iTerm2 images where it has them, else\n"
        "                      coloured block symbols; on the Linux console its\n"
        "                      palette holds the sixteen greys for the run)\n",
    .notes =
        "In the terminal, the captions are shown as text where the picture is too small\n"
        "for them; with standard output redirected the picture goes to /dev/tty.\n"
        "Ctrl+C, q and Ctrl+D do not end it: the first of them typed is answered once\n"
        "in the terminal's title. Started in the background, the terminal display\n"
        "stops until it is brought to the foreground (fg).\n",
    .cannot_open = "cannot use the terminal",
    .absent = "no terminal",
    .automatic = true,
    .auto_help = "the terminal",
    .typed_keys = false,
};

}  // namespace ripple
