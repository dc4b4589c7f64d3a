/*
 * Turns the program's arguments into a set of options or one error message, and supplies the usage
 * and help texts. Each argument is split at its first equals sign, its name is compared with those
 * already seen, and a single parser then fills in the options. Errors travel upwards as non-empty
 * strings, and the first one ends the loop. Rules that involve two options are checked after the
 * loop, so the order of the arguments does not affect them.
 */
#include "platform/command_line.h"

#include <charconv>
#include <vector>

namespace ripple {

namespace {

struct DisplayName {
  std::string_view name;
  DisplayChoice choice;
};

// The error message, the usage line and the help text repeat these names by hand, so a new entry
// has to be added there too.
constexpr DisplayName kDisplayNames[] = {
    {"auto", DisplayChoice::kAuto},
    {"window", DisplayChoice::kWindow},
    {"terminal", DisplayChoice::kTerminal},
    {"headless", DisplayChoice::kHeadless},
};

// An argument split at its first '=': `--scale=3` is ("--scale", "3").
struct Split {
  std::string_view name;
  std::optional<std::string_view> value;
};

// Later equals signs stay in the value, so --keys=a=b gives "a=b". An argument ending in its
// equals sign has an empty value, which is not the same as none. Both parts are views into the
// argument and must not outlive it.
Split SplitArgument(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return Split{argument, std::nullopt};
  return Split{argument.substr(0, equals), argument.substr(equals + 1)};
}

std::string ParseDisplay(std::string_view value, CommandLine& options) {
  for (const DisplayName& display : kDisplayNames) {
    if (value == display.name) {
      options.display = display.choice;
      return {};
    }
  }
  return "--display takes auto, window, terminal or headless, not \"" + std::string(value) + "\"";
}

std::string ParseScale(std::string_view value, CommandLine& options) {
  int scale = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
  // from_chars stops quietly at the first character that is not a digit, so "3x" parses as 3 and
  // only the comparison with the end of the value rejects it. A number too large for an int is
  // reported through ec.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || scale < 1 ||
      scale > kLargestScale) {
    return "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not \"" +
           std::string(value) + "\"";
  }
  options.scale = scale;
  return {};
}

// One option; an empty result when it is good.
std::string ParseOption(const Split& option, CommandLine& options) {
  const std::string name(option.name);
  const bool flag =
      option.name == "--help" || option.name == "--version" || option.name == "--fullscreen";
  if (flag) {
    if (option.value) return name + " takes no value";
    if (option.name == "--help") options.action = CommandAction::kHelp;
    // Help wins over version in either order: --help overwrites an earlier --version, and this
    // test keeps a later --version from replacing it.
    if (option.name == "--version" && options.action != CommandAction::kHelp) {
      options.action = CommandAction::kVersion;
    }
    if (option.name == "--fullscreen") options.fullscreen = true;
    return {};
  }
  const bool valued = option.name == "--display" || option.name == "--scale" ||
                      option.name == "--record" || option.name == "--keys";
  if (!valued) return "unknown option \"" + name + "\"";
  // A value is never taken from the following argument, so "--scale 3" fails here.
  if (!option.value) return name + " needs a value, as in " + name + "=...";
  const std::string_view value = *option.value;
  if (option.name == "--display") return ParseDisplay(value, options);
  if (option.name == "--scale") return ParseScale(value, options);
  if (option.name == "--record") {
    if (value.empty()) return "--record needs a folder";
    options.record_folder = std::string(value);
    return {};
  }
  // Only --keys can get this far. Unlike --record, it accepts an empty value.
  options.key_script = std::string(value);
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  std::vector<std::string_view> seen;
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with("--")) {
      parsed.error = "unexpected argument \"" + std::string(argument) + "\"";
      break;
    }
    const Split option = SplitArgument(argument);
    // Names are compared without their values, so --scale=2 --scale=3 is an error rather than the
    // last one winning.
    for (const std::string_view earlier : seen) {
      if (earlier == option.name) parsed.error = std::string(option.name) + " is given twice";
    }
    if (!parsed.ok()) break;
    seen.push_back(option.name);
    parsed.error = ParseOption(option, parsed.options);
    if (!parsed.ok()) break;
  }
  const CommandLine& o = parsed.options;
  if (parsed.ok() && o.key_script && o.display == DisplayChoice::kWindow) {
    parsed.error =
        "--keys types into the headless display; it cannot be used with --display=window";
  }
  if (parsed.ok() && o.key_script && o.display == DisplayChoice::kTerminal) {
    parsed.error =
        "--keys types into the headless display; it cannot be used with --display=terminal";
  }
  // Options read before the error are dropped: after --scale=2 --bogus the caller sees the
  // defaults, not a scale of 2.
  if (!parsed.ok()) parsed.options = CommandLine{};
  return parsed;
}

std::string_view UsageLine() {
  return "usage: ripple [--display=auto|window|terminal|headless] [--scale=N] [--fullscreen] "
         "[--record=DIR] [--keys=SCRIPT] [--help] [--version]";
}

// The usage line is reused, but an option's description below has to be written separately.
std::string HelpText() {
  return std::string(UsageLine()) +
         "\n"
         "\n"
         "A circular wave, sixteen images to one period. Keys: A shows the next\n"
         "image, Esc ends; any key stops an image being drawn.\n"
         "\n"
         "  --display=auto      a window when a graphical display opens, else the\n"
         "                      terminal (the default)\n"
         "  --display=window    a window, or an error when none can be opened\n"
         "  --display=terminal  the picture and the keys in this text terminal (sixel,\n"
         "                      kitty or iTerm2 images where it has them, else\n"
         "                      coloured block symbols)\n"
         "  --display=headless  no window: keys from --keys or from standard input\n"
         "  --scale=N           window at N times 640x480 (default: the largest that fits)\n"
         "  --fullscreen        start in fullscreen; Alt+Enter switches at any time\n"
         "  --record=DIR        write DIR/0000.png, 0001.png, ... as each image ends\n"
         "                      and once at the end (DIR must exist)\n"
         "  --keys=SCRIPT       keys for the headless display, e.g. --keys='A A <Esc>';\n"
         "                      @N:KEY,... types keys after column N of an image\n"
         "  --help              this text\n"
         "  --version           the version\n"
         "\n"
         "In the window, Print Screen saves the picture as a PNG file in the --record\n"
         "folder or the current folder. Closing the window ends the program as Esc does.\n"
         "In the terminal, the captions are shown as text where the picture is too small\n"
         "for them; with standard output redirected the picture goes to /dev/tty.\n";
}

}  // namespace ripple
