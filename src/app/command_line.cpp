#include "app/command_line.h"

#include <charconv>
#include <vector>

#include "app/displays.h"

namespace ripple {

namespace {

// An argument split at its first '=': `--scale=3` is ("--scale", "3").
struct Split {
  std::string_view name;
  std::optional<std::string_view> value;
};

Split SplitArgument(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return Split{argument, std::nullopt};
  return Split{argument.substr(0, equals), argument.substr(equals + 1)};
}

// "auto, window, terminal or headless".
std::string DisplayList() {
  std::string list(kAutoDisplay);
  const auto displays = BuiltDisplays();
  for (std::size_t k = 0; k < displays.size(); ++k) {
    list += k + 1 == displays.size() ? " or " : ", ";
    list += displays[k]->name;
  }
  return list;
}

std::string ParseDisplay(std::string_view value, CommandLine& options) {
  if (value != kAutoDisplay && FindDisplay(value) == nullptr) {
    return "--display takes " + DisplayList() + ", not \"" + std::string(value) + "\"";
  }
  options.display = std::string(value);
  return {};
}

// The help of --display=auto: what it tries, in order.
std::string AutoHelp() {
  std::string what;
  for (const DisplayKind* kind : BuiltDisplays()) {
    if (!kind->automatic) continue;
    if (!what.empty()) what += ", else ";
    what += kind->auto_help;
  }
  if (what.empty()) what = "the headless display with --keys";
  what += " (the default)";
  // Wrapped as the other entries are, under the column of their texts.
  constexpr std::size_t kWidth = 78;
  const std::string indent(22, ' ');
  std::string help = "  --display=auto      ";
  std::size_t line_length = help.size();
  std::size_t at = 0;
  while (at < what.size()) {
    std::size_t end = what.find(' ', at);
    if (end == std::string::npos) end = what.size();
    const std::string word = what.substr(at, end - at);
    if (line_length > indent.size() && line_length + 1 + word.size() > kWidth) {
      help += "\n" + indent;
      line_length = indent.size();
    } else if (line_length > indent.size()) {
      help += ' ';
      ++line_length;
    }
    help += word;
    line_length += word.size();
    at = end + 1;
  }
  return help + "\n";
}

// A whole number from `least` to `most`, or nothing.
std::optional<int> WholeNumber(std::string_view value, int least, int most) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < least ||
      number > most) {
    return std::nullopt;
  }
  return number;
}

std::string ParseNumber(std::string_view name, std::string_view value, int least, int most,
                        std::optional<int>& into) {
  into = WholeNumber(value, least, most);
  if (into) return {};
  return std::string(name) + " takes a whole number from " + std::to_string(least) + " to " +
         std::to_string(most) + ", not \"" + std::string(value) + "\"";
}

bool NamesGif(std::string_view target) {
  if (target.size() < 4) return false;
  const std::string_view suffix = target.substr(target.size() - 4);
  return suffix == ".gif" || suffix == ".GIF" || suffix == ".Gif";
}

std::string ParseRecord(std::string_view value, CommandLine& options) {
  if (value.empty()) return "--record needs a folder or a FILE.gif";
  if (NamesGif(value)) {
    options.record_gif = std::string(value);
  } else {
    options.record_folder = std::string(value);
  }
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
    if (option.name == "--version" && options.action != CommandAction::kHelp) {
      options.action = CommandAction::kVersion;
    }
    if (option.name == "--fullscreen") options.fullscreen = true;
    return {};
  }
  const bool valued = option.name == "--display" || option.name == "--scale" ||
                      option.name == "--record" || option.name == "--keys" ||
                      option.name == "--keys-file" || option.name == "--pace" ||
                      option.name == "--frame-ms";
  if (!valued) return "unknown option \"" + name + "\"";
  if (!option.value) return name + " needs a value, as in " + name + "=...";
  const std::string_view value = *option.value;
  if (option.name == "--display") return ParseDisplay(value, options);
  if (option.name == "--scale") return ParseNumber(name, value, 1, kLargestScale, options.scale);
  if (option.name == "--pace") return ParseNumber(name, value, 1, kFastestPace, options.pace);
  if (option.name == "--frame-ms") {
    std::string problem =
        ParseNumber(name, value, kShortestFrameMs, kLongestFrameMs, options.frame_ms);
    // A GIF counts a frame's time in hundredths of a second.
    if (problem.empty() && *options.frame_ms % 10 != 0) {
      problem = "--frame-ms takes a multiple of 10 (a GIF keeps hundredths of a second), not \"" +
                std::string(value) + "\"";
    }
    return problem;
  }
  if (option.name == "--record") return ParseRecord(value, options);
  if (option.name == "--keys-file") {
    if (value.empty()) return "--keys-file needs a file name";
    // Standard input already has a meaning: the keys themselves.
    if (value == "-") return "--keys-file needs a file; redirect standard input for keys from it";
    options.key_file = std::string(value);
    return {};
  }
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
    for (const std::string_view earlier : seen) {
      if (earlier == option.name) parsed.error = std::string(option.name) + " is given twice";
    }
    if (!parsed.ok()) break;
    seen.push_back(option.name);
    parsed.error = ParseOption(option, parsed.options);
    if (!parsed.ok()) break;
  }
  const CommandLine& o = parsed.options;
  const bool typed = o.key_script || o.key_file;
  const std::string keys = o.key_file ? "--keys-file" : "--keys";
  if (parsed.ok() && typed && o.display != kAutoDisplay && !FindDisplay(o.display)->typed_keys) {
    parsed.error = keys + " types into the " + std::string(TypedKeysDisplay().name) +
                   " display; it cannot be used with --display=" + o.display;
  }
  if (parsed.ok() && o.key_script && o.key_file) {
    parsed.error = "--keys and --keys-file cannot be used together";
  }
  if (parsed.ok() && o.frame_ms && !o.record_gif) {
    parsed.error = "--frame-ms sets the frame time of --record=FILE.gif";
  }
  if (!parsed.ok()) parsed.options = CommandLine{};
  return parsed;
}

std::string UsageLine() {
  return "usage: ripple [--display=" + DisplayNames("|") +
         "] [--scale=N] [--fullscreen] "
         "[--record=DIR|FILE.gif] [--frame-ms=N] [--keys=SCRIPT|--keys-file=FILE] [--pace=N] "
         "[--help] [--version]";
}

std::string HelpText() {
  std::string displays = AutoHelp();
  for (const DisplayKind* kind : BuiltDisplays()) displays += kind->help;
  return UsageLine() +
         "\n"
         "\n"
         "A circular wave, sixteen images to one period. Keys: A shows the next\n"
         "image, Esc ends; any key stops an image being drawn.\n"
         "\n" +
         displays +
         "  --scale=N           window at N times 640x480 (default: the largest that fits)\n"
         "  --fullscreen        start in fullscreen; Alt+Enter switches at any time\n"
         "  --record=DIR        write DIR/0000.png, 0001.png, ... as each image ends\n"
         "                      and once at the end (DIR must exist), replacing\n"
         "                      earlier pictures of the same names\n"
         "  --record=FILE.gif   the same pictures as one animated GIF, looping\n"
         "  --frame-ms=N        time each GIF frame is shown: 10 to 655350 ms, a\n"
         "                      multiple of 10 (default 100)\n"
         "  --keys=SCRIPT       keys for the headless display, e.g. --keys='A A <Esc>';\n"
         "                      @N:KEY,... types keys after column N of an image,\n"
         "                      TOKEN*N types a token N times (A*16 is one period)\n"
         "  --keys-file=FILE    the same keys from a file, for scripts of any length\n"
         "  --pace=N            draw N columns a second (1 to 1000000) to watch the\n"
         "                      sweep; --pace=200 takes 3.2 s an image\n"
         "  --help              this text\n"
         "  --version           the version\n"
         "\n"
         "In the window, Print Screen saves the picture as a PNG file in the --record\n"
         "folder or the current folder. Closing the window ends the program as Esc does.\n"
         "In the terminal, the captions are shown as text where the picture is too small\n"
         "for them; with standard output redirected the picture goes to /dev/tty.\n";
}

}  // namespace ripple
