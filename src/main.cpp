#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/launch.h"
#include "services/numeric.h"

#ifndef RIPPLE_VERSION
#define RIPPLE_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  ripple::InstallFloatingPointEnvironment();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ripple::ParsedCommandLine parsed = ripple::ParseCommandLine(arguments);
  if (!parsed.ok()) {
    // One line: what is wrong, then how to call the program.
    std::fprintf(stderr, "ripple: %s; %s\n", parsed.error.c_str(),
                 std::string(ripple::UsageLine()).c_str());
    return ripple::kExitUsage;
  }
  switch (parsed.options.action) {
    case ripple::CommandAction::kHelp:
      std::fputs(ripple::HelpText().c_str(), stdout);
      return 0;
    case ripple::CommandAction::kVersion:
      // The arithmetic decides the last places of the field's values, so a
      // bug report should say which one drew the pictures.
      std::printf("ripple %s (%s)\n", RIPPLE_VERSION, ripple::NumericsName());
      return 0;
    case ripple::CommandAction::kRun:
      break;
  }
  return ripple::Launch(parsed.options, stderr);
}
