#pragma once

#include <string>

namespace ripple {

struct Machine;

// Thrown by EndProgram once the screen and the settings are back: the
// program has ended normally, with status 0.
struct ProgramEnded {};

// Thrown by the platform when the process is asked to stop from outside (a
// termination signal, say): the screen and the settings are put back, and
// the caller then ends the process the way that request means.
struct StopRequested {
  int signal_number = 0;
};

// The display loop: set up, draw, drain the keyboard, wait for a key; A
// steps to the next image, Esc ends, everything else is ignored. Left only
// by an exception: ProgramEnded, EndOfInput or a RuntimeError.
[[noreturn]] void RunDisplay(Machine& machine);

// Back to the start text mode, the start settings put back, status 0.
[[noreturn]] void EndProgram(Machine& machine);

// How one run ended: the exit status and, for a failure, the one-line report.
struct RunOutcome {
  int exit_status = 0;
  std::string report;
  // Non-zero when a StopRequested ended the run: the signal to end with.
  int stop_signal = 0;
};

// Runs the display loop to its end. The end of the input ends it as Esc
// does; a runtime error restores the screen and the settings and reports;
// a stop request restores them and names its signal.
RunOutcome RunProgram(Machine& machine);

}  // namespace ripple
