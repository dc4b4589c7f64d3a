#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/column_pace.h"
#include "services/result.h"

namespace ripple {

enum class CommandAction { kRun, kHelp, kVersion };

// The options only change how the program is presented; with none it is
// the program as it always was, on the best display available.
struct CommandLine {
  CommandAction action = CommandAction::kRun;
  // The name of a built display, or "auto" for the best one that opens.
  std::string display = "auto";
  std::optional<int> scale;  // whole scale of the window
  bool scale_fit = false;    // --scale=fit: the window's picture fills it, at any size
  bool fullscreen = false;
  std::optional<std::string> record_folder;
  std::optional<std::string> record_gif;  // --record naming a .gif file
  std::optional<int> frame_ms;            // frame time of the GIF
  std::optional<std::string> key_script;
  std::optional<std::string> key_file;
  std::optional<int> pace;  // columns drawn per second
  std::optional<int> play;  // images a second the player starts playing at
};

inline constexpr int kLargestScale = 16;
// A GIF keeps a frame's time in hundredths of a second, in 16 bits.
inline constexpr int kShortestFrameMs = 10;
inline constexpr int kLongestFrameMs = 655350;
inline constexpr int kDefaultFrameMs = 100;

// The arguments after the program name, read as GNU programs read theirs:
// `--name=value` or `--name value`, the short forms -h and -V (which may be
// grouped, -hV), and `--` after which nothing counts as an option. Every
// option is given at most once; --help and --version win over the rest
// once everything parses. The program takes no operands.
// Fails with one line saying what is wrong.
Result<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments);

// The synopsis, on one line.
std::string UsageLine();
// What follows a command-line error, on the line after it.
inline constexpr std::string_view kTryHelp = "Try 'ripple --help'.";
// What --help prints; it names the displays this program was built with.
std::string HelpText();

}  // namespace ripple
