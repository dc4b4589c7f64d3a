#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "app/command_line.h"
#include "display/run_display.h"

namespace ripple {

// Runs the program with the options given: checks everything that can be
// checked before drawing, opens the display, runs the display loop and
// gives the screen and the settings back. Reports go to `errors`.
int Launch(const CommandLine& options, std::FILE* errors);

// The program from its arguments (those after its name) to its exit
// status: a command-line error is one line on standard error, --help and
// --version print, anything else launches.
int RunCommandLine(std::span<const std::string_view> arguments, std::string_view version);

}  // namespace ripple
