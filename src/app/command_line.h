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

// The arguments after the program name, read as GNU programs read theirs:
// `--name=value` or `--name value`, the short forms -h and -V (which may be
// grouped, -hV), and `--` after which nothing counts as an option. Every
// option is given at most once; --help and --version win over the rest
// once everything parses. The program takes no operands.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The synopsis, on one line.
std::string UsageLine();
// What follows a command-line error, on the line after it.
inline constexpr std::string_view kTryHelp = "Try 'ripple --help'.";
// What --help prints; it names the displays this program was built with.
std::string HelpText();

}  // namespace ripple
