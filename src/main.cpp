#include <cstdio>
#include <string_view>
#include <vector>

#include "app/launch.h"
#include "platform/system/console_streams.h"
#include "services/numeric.h"

#ifndef RIPPLE_VERSION
#define RIPPLE_VERSION "unknown"
#endif

#ifdef RIPPLE_SANITIZED
// The window and the terminal are modules that carry their own copy of the
// libraries they use, and the program's copy of each of those definitions
// replaces theirs when a module loads (so both use one set of signal flags
// and settings): the same global twice, on purpose, which AddressSanitizer
// would take for a violation of the one-definition rule.
extern "C" const char* __asan_default_options() {
  return "detect_odr_violation=0";
}
#endif

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard stream would hand its
  // number to the first file opened, and messages would land in it.
  if (!ripple::OpenClosedStandardStreams()) return 1;
  ripple::InstallFloatingPointEnvironment();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return ripple::FinishStandardOutput(ripple::RunCommandLine(arguments, RIPPLE_VERSION), stderr);
}
