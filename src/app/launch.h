#pragma once

#include <cstdio>

#include "app/command_line.h"

namespace ripple {

// Exit statuses besides the program's own 0.
inline constexpr int kExitFailure = 1;  // a runtime error, or no display to be had
inline constexpr int kExitUsage = 2;    // the command line or a key script was wrong

// Runs the program with the options given: checks everything that can be
// checked before drawing, opens the display, runs the display loop and
// gives the screen and the settings back. Reports go to `errors`.
int Launch(const CommandLine& options, std::FILE* errors);

}  // namespace ripple
