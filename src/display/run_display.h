#pragma once

#include <string>

#include "display/run_control.h"

namespace ripple {

struct Machine;

// The display loop: set up, draw, drain the keyboard, wait for a key; A
// steps to the next image, Esc ends, everything else is ignored. Left only
// by an exception: ProgramEnded, EndOfInput or a RuntimeError.
[[noreturn]] void RunDisplay(Machine& machine);

// Back to the start text mode, the start settings put back, status 0.
[[noreturn]] void EndProgram(Machine& machine);

// Exit statuses besides the program's own 0.
inline constexpr int kExitFailure = 1;  // a runtime error, or no display to be had
inline constexpr int kExitUsage = 2;    // the command line or a key script was wrong

// How one run ended: the exit status and, for a failure, the report (one
// line, or two when giving the screen back failed as well).
struct RunOutcome {
  int exit_status = 0;
  std::string report;
  // Non-zero when a StopRequested ended the run: the signal it asked to end
  // with, which the caller turns into the process's ending.
  int stop_signal = 0;
};

// Runs the display loop to its end. The end of the input ends it as Esc
// does; a runtime error restores the screen and the settings and reports;
// a stop request restores them and names its signal.
RunOutcome RunProgram(Machine& machine);

}  // namespace ripple
