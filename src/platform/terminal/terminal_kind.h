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
    .cannot_open = "cannot use the terminal",
    .absent = "no terminal",
    .automatic = true,
    .auto_help = "the terminal",
    .typed_keys = false,
};

}  // namespace ripple
