#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "services/screen.h"

namespace ripple {

// The Linux console shows its sixteen colours from a palette a program may
// set: ESC ] P n rr gg bb sets slot n (one hex digit) to the colour rr gg bb
// (hex), ESC ] R puts back the console's own. With the slots set to the
// colours the screen shows, the sixteen-colour picture there has all
// sixteen greys instead of the four its default palette comes near.
//
// Other terminals read ESC ] as the start of a string that runs to its
// terminator, and would swallow what follows, so this is for the Linux
// console alone.

// Whether the environment ("NAME=value" strings) says the terminal is the
// Linux console (TERM=linux).
bool IsLinuxConsole(const std::vector<std::string>& environment);

// The bytes that set slot k of the console's palette to colours[k], for
// every k from 0 to 15.
std::string ConsolePaletteSequence(const std::array<Rgb8, 16>& colours);

// The bytes that put the console's own palette back.
inline constexpr std::string_view kConsolePaletteReset = "\x1b]R";

}  // namespace ripple
