#pragma once

namespace ripple {

// How a run is left, besides a runtime error and the end of the input
// (EndOfInput of services/keyboard.h). Both are thrown through the display
// loop to RunProgram, which gives back the screen and the settings.

// Thrown by EndProgram once the screen and the settings are back: the
// program has ended normally, with status 0.
struct ProgramEnded {};

// Thrown by the platform when the process is asked to stop from outside (a
// termination signal, say): the screen and the settings are put back, and
// the caller then ends the process the way that request means.
struct StopRequested {
  int signal_number = 0;
};

}  // namespace ripple
