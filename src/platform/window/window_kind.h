#pragma once

#include "platform/display.h"

namespace ripple {

// What the table of displays says of the window without loading it: its
// name, help and reports. The window's own code adds how it opens.
inline constexpr DisplayKind kWindowDescription{
    .name = "window",
    .help = "  --display=window    a window, or an error when none can be opened\n",
    .notes =
        "In the window, F12 (which desktops leave alone) or Print Screen saves the\n"
        "picture as a PNG file in the --record folder, beside the recorded GIF, or\n"
        "else in the current folder. Closing the window ends the program as Esc does.\n",
    .cannot_open = "cannot open a window",
    .absent = "no graphical display",
    .automatic = true,
    .auto_help = "a window when a graphical display opens",
    .typed_keys = false,
};

}  // namespace ripple
