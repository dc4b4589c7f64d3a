#include "app/command_line.h"

#include <charconv>
#include <vector>

#include "app/displays.h"

namespace ripple {

namespace {

// An argument as an error message shows it: in double quotes, with each
// control character written as its C escape, so that the message stays on
// one line and sends nothing to the terminal but what it says.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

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
    return "--display takes " + DisplayList() + ", not " + Quoted(value);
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
         std::to_string(most) + ", not " + Quoted(value);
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

// The options, each with its short form where it has one.
struct OptionSpec {
  std::string_view name;
  char short_name;  // 0 for none
  bool valued;
};

constexpr OptionSpec kOptions[] = {
    {"--display", 0, true},    {"--scale", 0, true},    {"--fullscreen", 0, false},
    {"--record", 0, true},     {"--frame-ms", 0, true}, {"--keys", 0, true},
    {"--keys-file", 0, true},  {"--pace", 0, true},     {"--help", 'h', false},
    {"--version", 'V', false},
};

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(char short_name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.short_name != 0 && spec.short_name == short_name) return &spec;
  }
  return nullptr;
}

// One option with its value, if it takes one; an empty result when it is
// good.
std::string ApplyOption(const OptionSpec& spec, std::string_view value, CommandLine& options) {
  const std::string_view name = spec.name;
  if (name == "--help") {
    options.action = CommandAction::kHelp;
  } else if (name == "--version") {
    if (options.action != CommandAction::kHelp) options.action = CommandAction::kVersion;
  } else if (name == "--fullscreen") {
    options.fullscreen = true;
  } else if (name == "--display") {
    return ParseDisplay(value, options);
  } else if (name == "--scale") {
    if (value == "fit") {
      options.scale_fit = true;
      return {};
    }
    options.scale = WholeNumber(value, 1, kLargestScale);
    if (options.scale) return {};
    return "--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
           " or fit, not " + Quoted(value);
  } else if (name == "--pace") {
    return ParseNumber(name, value, 1, kFastestPace, options.pace);
  } else if (name == "--frame-ms") {
    std::string problem =
        ParseNumber(name, value, kShortestFrameMs, kLongestFrameMs, options.frame_ms);
    // A GIF counts a frame's time in hundredths of a second.
    if (problem.empty() && *options.frame_ms % 10 != 0) {
      problem = "--frame-ms takes a multiple of 10 (a GIF keeps hundredths of a second), not " +
                Quoted(value);
    }
    return problem;
  } else if (name == "--record") {
    return ParseRecord(value, options);
  } else if (name == "--keys-file") {
    if (value.empty()) return "--keys-file needs a file name";
    // Standard input already has a meaning: the keys themselves.
    if (value == "-") return "--keys-file needs a file; redirect standard input for keys from it";
    options.key_file = std::string(value);
  } else {
    options.key_script = std::string(value);
  }
  return {};
}

// Reads the command line from `arguments[at]` on; an empty result when all
// of it is good.
class Reader {
 public:
  Reader(std::span<const std::string_view> arguments, CommandLine& options)
      : arguments_(arguments), options_(options) {}

  std::string ReadAll() {
    bool options_ended = false;
    for (at_ = 0; at_ < arguments_.size(); ++at_) {
      const std::string_view argument = arguments_[at_];
      std::string error;
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (options_ended || argument == "-" || !argument.starts_with("-")) {
        error = "unexpected argument " + Quoted(argument);
      } else if (argument.starts_with("--")) {
        error = ReadLong(argument);
      } else {
        error = ReadShorts(argument.substr(1));
      }
      if (!error.empty()) return error;
    }
    return {};
  }

 private:
  std::string ReadLong(std::string_view argument) {
    const Split option = SplitArgument(argument);
    const std::string name(option.name);
    const OptionSpec* spec = FindLong(option.name);
    if (spec == nullptr) return "unknown option " + Quoted(name);
    if (!spec->valued && option.value) return name + " takes no value";
    std::optional<std::string_view> value = option.value;
    // `--scale 2`: the value is the next argument, whatever it looks like.
    if (spec->valued && !value && at_ + 1 < arguments_.size()) value = arguments_[++at_];
    if (spec->valued && !value) return name + " needs a value, as in " + name + "=...";
    return Apply(*spec, value.value_or(""));
  }

  // -h, -V, or both together as -hV.
  std::string ReadShorts(std::string_view letters) {
    for (const char letter : letters) {
      const OptionSpec* spec = FindShort(letter);
      if (spec == nullptr) return "unknown option " + Quoted(std::string("-") + letter);
      if (auto error = Apply(*spec, {}); !error.empty()) return error;
    }
    return {};
  }

  std::string Apply(const OptionSpec& spec, std::string_view value) {
    // Asking twice for the help or the version changes nothing; any other
    // option given twice is a mistake whichever one was meant.
    if (spec.valued || spec.name == "--fullscreen") {
      for (const std::string_view earlier : seen_) {
        if (earlier == spec.name) return std::string(spec.name) + " is given twice";
      }
      seen_.push_back(spec.name);
    }
    return ApplyOption(spec, value, options_);
  }

  std::span<const std::string_view> arguments_;
  CommandLine& options_;
  std::size_t at_ = 0;
  std::vector<std::string_view> seen_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  parsed.error = Reader(arguments, parsed.options).ReadAll();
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
         "] [--scale=N|fit] [--fullscreen] "
         "[--record=DIR|FILE.gif] [--frame-ms=N] [--keys=SCRIPT|--keys-file=FILE] [--pace=N] "
         "[-h|--help] [-V|--version]";
}

std::string HelpText() {
  std::string displays = AutoHelp();
  for (const DisplayKind* kind : BuiltDisplays()) displays += kind->help;
  // What each display does with the options meant for another one.
  const std::string ignored =
      FindDisplay("window") != nullptr
          ? "--scale and --fullscreen are for the window: the other displays ignore them.\n"
          : "--scale and --fullscreen are for a window, which this build does not have.\n";
  const std::string typed = std::string(TypedKeysDisplay().name);
  return UsageLine() +
         "\n"
         "\n"
         "A circular wave, sixteen images to one period. Keys: A shows the next\n"
         "image, Esc ends; any key stops an image being drawn.\n"
         "\n" +
         displays +
         "  --scale=N           window at N times 640x480 (default: the largest that fits)\n"
         "  --scale=fit         the picture fills the window, whatever its size\n"
         "  --fullscreen        start in fullscreen; Alt+Enter switches at any time\n"
         "  --record=DIR        write DIR/0000.png, 0001.png, ... as each image ends\n"
         "                      and once at the end (DIR must exist), replacing\n"
         "                      earlier pictures of the same names\n"
         "  --record=FILE.gif   the same pictures as one animated GIF, looping\n"
         "  --frame-ms=N        time each GIF frame is shown: 10 to 655350 ms, a\n"
         "                      multiple of 10 (default 100)\n"
         "  --keys=SCRIPT       keys for the " +
         typed + " display, e.g. --keys='A A <Esc>';\n" +
         "                      @N:KEY,... types keys after column N of an image,\n"
         "                      TOKEN*N types a token N times (A*16 is one period)\n"
         "  --keys-file=FILE    the same keys from a file, for scripts of any length\n"
         "  --pace=N            draw N columns a second (1 to 1000000) to watch the\n"
         "                      sweep; --pace=200 takes 3.2 s an image\n"
         "  -h, --help          this text\n"
         "  -V, --version       the version, the arithmetic and the libraries in use\n"
         "\n"
         "A value may also be the next argument (--scale 2); -- ends the options.\n"
         "--keys and --keys-file imply --display=" +
         typed + " and go with no other display.\n" + ignored +
         "--record and --pace work with every display.\n"
         "\n"
         "In the window, Print Screen saves the picture as a PNG file in the --record\n"
         "folder or the current folder. Closing the window ends the program as Esc does.\n"
         "In the terminal, the captions are shown as text where the picture is too small\n"
         "for them; with standard output redirected the picture goes to /dev/tty.\n"
         "Started in the background, the terminal display stops until it is brought\n"
         "to the foreground (fg).\n";
}

}  // namespace ripple
