#pragma once

#include <optional>

#include "display/display_state.h"
#include "services/numeric.h"
#include "services/screen.h"
#include "services/text.h"

namespace ripple {

class ByteInput;
class ByteOutput;
class KeySource;
class Presenter;
class SystemSettings;

// What the core needs of the machine it runs on.
struct PlatformLinks {
  KeySource& keys;
  Presenter& presenter;
  ByteInput* redirected_input = nullptr;    // standard input, when not the console
  ByteOutput* redirected_output = nullptr;  // standard output, when not the console
  SystemSettings* settings = nullptr;       // put back when the program ends
  ThreadStarter start_thread = {};          // for the threads that build the tables
  unsigned processors = 0;  // those the program may run on; 0 when the platform cannot say
  // The threads the user allows besides the program's own (RIPPLE_THREADS);
  // nothing for as many as the processors.
  std::optional<unsigned> worker_threads = std::nullopt;
};

// One run of the program: the service records, the display's values and the
// links to the platform. Each test builds a fresh one.
struct Machine {
  explicit Machine(PlatformLinks links) : platform(links) {}

  TextTarget Text() { return TextTarget{screen, cursor, platform.redirected_output}; }

  ScreenState screen;
  TextCursor cursor;
  RandomState random;
  DisplayState display;
  DisplayCaches caches;
  PlatformLinks platform;
};

}  // namespace ripple
