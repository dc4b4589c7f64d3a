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

std::string ParseScale(std::string_view value, CommandLine& options) {
  int scale = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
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
    if (option.name == "--version" && options.action != CommandAction::kHelp) {
      options.action = CommandAction::kVersion;
    }
    if (option.name == "--fullscreen") options.fullscreen = true;
    return {};
  }
  const bool valued = option.name == "--display" || option.name == "--scale" ||
                      option.name == "--record" || option.name == "--keys";
  if (!valued) return "unknown option \"" + name + "\"";
  if (!option.value) return name + " needs a value, as in " + name + "=...";
  const std::string_view value = *option.value;
  if (option.name == "--display") return ParseDisplay(value, options);
  if (option.name == "--scale") return ParseScale(value, options);
  if (option.name == "--record") {
    if (value.empty()) return "--record needs a folder";
    options.record_folder = std::string(value);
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
  if (parsed.ok() && o.key_script && o.display != kAutoDisplay &&
      !FindDisplay(o.display)->typed_keys) {
    parsed.error = "--keys types into the " + std::string(TypedKeysDisplay().name) +
                   " display; it cannot be used with --display=" + o.display;
  }
  if (!parsed.ok()) parsed.options = CommandLine{};
  return parsed;
}

std::string UsageLine() {
  return "usage: ripple [--display=" + DisplayNames("|") +
         "] [--scale=N] [--fullscreen] "
         "[--record=DIR] [--keys=SCRIPT] [--help] [--version]";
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
