#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ripple {

enum class CommandAction { kRun, kHelp, kVersion };

// The options only change how the program is presented; with none it is
// the program as it always was, on the best display available.
struct CommandLine {
  CommandAction action = CommandAction::kRun;
  // The name of a built display, or "auto" for the best one that opens.
  std::string display = "auto";
  std::optional<int> scale;  // whole scale of the window
  bool fullscreen = false;
  std::optional<std::string> record_folder;
  std::optional<std::string> key_script;
};

struct ParsedCommandLine {
  CommandLine options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

inline constexpr int kLargestScale = 16;

// The arguments after the program name. Every option is given at most once
// and in its `--name=value` form; --help and --version win over the rest
// once everything parses.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The one line shown with a command-line error.
std::string UsageLine();
// What --help prints; it names the displays this program was built with.
std::string HelpText();

}  // namespace ripple
