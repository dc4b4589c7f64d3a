#pragma once

#include <optional>

#include "services/result.h"

namespace ripple {

// How a run is left, besides a runtime error and the end of the input
// (EndOfInput of services/keyboard.h). Both are thrown through the display
// loop to RunProgram, which gives back the screen and the settings.

// Thrown by EndProgram once the screen and the settings are back: the
// program has ended normally, with status 0.
struct ProgramEnded {};

// Thrown by the platform when the run cannot go on: the process was asked
// to stop from outside (a termination signal, say), or the display or the
// recording failed. The screen and the settings are put back; then the
// caller ends the process the way a signal means, or the failure is
// reported with status 1.
struct StopRequested {
  int signal_number = 0;           // the signal to end by; 0 for none
  std::optional<Failure> failure;  // why the platform could not go on
};

}  // namespace ripple
