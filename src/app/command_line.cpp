#include "app/command_line.h"

#include <charconv>
#include <vector>

#include "app/displays.h"
#include "input/player.h"

namespace ripple {

namespace {

// An argument as an error message shows it: in double quotes, with each
// control character written as its C escape, so that the message stays on
// one line and sends nothing to the terminal but what it says.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : text) {
    // Where plain char is signed, a byte from 0x80 up would be negative, pass for a control
    // character and index kHex out of range. As unsigned it is copied unchanged, which keeps UTF-8
    // text readable.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Always two digits: the escape character 0x1B has the halves 1 and 11 and becomes \x1B.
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
  // No '=' at all gives no value, which differs from the empty value of `--scale=`: only the first
  // lets ReadLong take the next argument. Later '=' signs stay in the value, so `--record=a=b`
  // names the folder a=b.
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

Result<void> ParseDisplay(std::string_view value, CommandLine& options) {
  if (value != kAutoDisplay && FindDisplay(value) == nullptr) {
    return Failure{"--display takes " + DisplayList() + ", not " + Quoted(value)};
  }
  options.display = std::string(value);
  return Success();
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
  // As wide as the option column: 2 spaces, the 14 characters of --display=auto and 6 more spaces.
  // A line_length equal to this width therefore means that the line has no word yet, on the first
  // line as on the later ones.
  const std::string indent(22, ' ');
  std::string help = "  --display=auto      ";
  std::size_t line_length = help.size();
  std::size_t at = 0;
  while (at < what.size()) {
    std::size_t end = what.find(' ', at);
    if (end == std::string::npos) end = what.size();
    const std::string word = what.substr(at, end - at);
    // The 1 is the space before the word. On a line of 70 characters a word of 7 fits exactly (78)
    // and one of 8 wraps. A word too long for any line is placed on an empty one rather than
    // wrapped again.
    if (line_length > indent.size() && line_length + 1 + word.size() > kWidth) {
      help += "\n" + indent;
      line_length = indent.size();
    } else if (line_length > indent.size()) {
      help += ' ';
      ++line_length;
    }
    help += word;
    line_length += word.size();
    // Steps over the space. After the last word this is one past the size, which ends the loop.
    at = end + 1;
  }
  return help + "\n";
}

// A whole number from `least` to `most`, or nothing.
std::optional<int> WholeNumber(std::string_view value, int least, int most) {
  int number = 0;
  // from_chars skips no white space and takes no leading '+', and it reports a number too large
  // for an int through ec. Comparing `end` with the end of the text refuses trailing characters,
  // as in "3x".
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < least ||
      number > most) {
    return std::nullopt;
  }
  return number;
}

Result<int> ParseNumber(std::string_view name, std::string_view value, int least, int most) {
  if (const auto number = WholeNumber(value, least, most)) return *number;
  return Failure{std::string(name) + " takes a whole number from " + std::to_string(least) +
                 " to " + std::to_string(most) + ", not " + Quoted(value)};
}

bool NamesGif(std::string_view target) {
  if (target.size() < 4) return false;
  // In any case, as file managers and browsers take it.
  const std::string_view suffix = target.substr(target.size() - 4);
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return suffix[0] == '.' && lower(suffix[1]) == 'g' && lower(suffix[2]) == 'i' &&
         lower(suffix[3]) == 'f';
}

// What an option does with its value: always there for an option that
// takes one, never for one that takes none, and there or not for one whose
// value is optional.
using ApplyOption = Result<void> (*)(std::optional<std::string_view> value, CommandLine& options);

Result<void> ApplyDisplay(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  return ParseDisplay(value, options);
}

Result<void> ApplyScale(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  if (value == "fit") {
    options.scale_fit = true;
    return Success();
  }
  options.scale = WholeNumber(value, 1, kLargestScale);
  if (options.scale) return Success();
  return Failure{"--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                 " or fit, not " + Quoted(value)};
}

Result<void> ApplyFullscreen(std::optional<std::string_view>, CommandLine& options) {
  options.fullscreen = true;
  return Success();
}

Result<void> ApplyRecord(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  if (value.empty()) return Failure{"--record needs a folder or a FILE.gif"};
  if (NamesGif(value)) {
    options.record_gif = std::string(value);
  } else {
    options.record_folder = std::string(value);
  }
  return Success();
}

Result<void> ApplyFrameMs(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  const int frame_ms = TRY(ParseNumber("--frame-ms", value, kShortestFrameMs, kLongestFrameMs));
  // A GIF counts a frame's time in hundredths of a second.
  if (frame_ms % 10 != 0) {
    return Failure{"--frame-ms takes a multiple of 10 (a GIF keeps hundredths of a second), not " +
                   Quoted(value)};
  }
  options.frame_ms = frame_ms;
  return Success();
}

Result<void> ApplyKeys(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  options.key_script = std::string(value);
  return Success();
}

Result<void> ApplyKeysFile(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  if (value.empty()) return Failure{"--keys-file needs a file name"};
  // Standard input already has a meaning: the keys themselves.
  if (value == "-") {
    return Failure{"--keys-file needs a file; redirect standard input for keys from it"};
  }
  options.key_file = std::string(value);
  return Success();
}

Result<void> ApplyPace(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  options.pace = TRY(ParseNumber("--pace", value, 1, kFastestPace));
  return Success();
}

Result<void> ApplyPlay(std::optional<std::string_view> given, CommandLine& options) {
  const std::string_view value = given.value_or("");
  options.play = kDefaultPlay;
  if (given) options.play = TRY(ParseNumber("--play", value, kSlowestPlay, kFastestPlay));
  return Success();
}

Result<void> ApplyHelp(std::optional<std::string_view>, CommandLine& options) {
  options.action = CommandAction::kHelp;
  return Success();
}

Result<void> ApplyVersion(std::optional<std::string_view>, CommandLine& options) {
  if (options.action != CommandAction::kHelp) options.action = CommandAction::kVersion;
  return Success();
}

enum class Takes { kNothing, kValue, kOptionalValue };

// One option of the command line: how it is written, what it does, and
// its lines in --help, where the bash completion reads the options from.
struct OptionSpec {
  std::string_view name;
  char short_name;  // 0 for none
  Takes takes;
  ApplyOption apply;
  // Each line "  FORM  what it does", wrapped under the column of the
  // texts; HELPED_DISPLAY stands for the display --keys types into. Empty
  // for --display, whose lines name the displays this program was built
  // with.
  std::string_view help;
  bool once;  // given twice is a mistake; asking twice for help is not
};

constexpr OptionSpec kOptions[] = {
    {"--display", 0, Takes::kValue, ApplyDisplay, "", true},
    {"--scale", 0, Takes::kValue, ApplyScale,
     "  --scale=N           window at N times 640x480 (default: the largest that fits)\n"
     "  --scale=fit         the picture fills the window, whatever its size\n",
     true},
    {"--fullscreen", 0, Takes::kNothing, ApplyFullscreen,
     "  --fullscreen        start in fullscreen; Alt+Enter switches at any time\n", true},
    {"--record", 0, Takes::kValue, ApplyRecord,
     "  --record=DIR        write DIR/0000.png, 0001.png, ... as each image ends\n"
     "                      and once at the end (DIR must exist), replacing\n"
     "                      earlier pictures of the same names; one recording\n"
     "                      at a time into a folder or a GIF\n"
     "  --record=FILE.gif   the same pictures as one animated GIF, looping\n",
     true},
    {"--frame-ms", 0, Takes::kValue, ApplyFrameMs,
     "  --frame-ms=N        time each GIF frame is shown: 10 to 655350 ms, a\n"
     "                      multiple of 10 (default 100)\n",
     true},
    {"--keys", 0, Takes::kValue, ApplyKeys,
     "  --keys=SCRIPT       keys for the HELPED_DISPLAY display, e.g. --keys=\"A A <Esc>\";\n"
     "                      @N:KEY,... types keys after column N of an image,\n"
     "                      TOKEN*N types a token N times (A*16 is one period)\n",
     true},
    {"--keys-file", 0, Takes::kValue, ApplyKeysFile,
     "  --keys-file=FILE    the same keys from a file, for scripts of any length\n", true},
    {"--pace", 0, Takes::kValue, ApplyPace,
     "  --pace=N            draw N columns a second (1 to 1000000) to watch the\n"
     "                      sweep; --pace=200 takes 3.2 s an image\n",
     true},
    {"--play", 0, Takes::kOptionalValue, ApplyPlay,
     "  --play[=N]          play N images a second (1 to 60, default 8) as if A\n"
     "                      were typed; Space pauses and plays, + and - change N\n",
     true},
    {"--help", 'h', Takes::kNothing, ApplyHelp, "  -h, --help          this text\n", false},
    {"--version", 'V', Takes::kNothing, ApplyVersion,
     "  -V, --version       the version, the arithmetic and the libraries in use\n", false},
};

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(char short_name) {
  for (const OptionSpec& spec : kOptions) {
    // The test against 0 keeps a NUL letter from matching the options that have no short form.
    if (spec.short_name != 0 && spec.short_name == short_name) return &spec;
  }
  return nullptr;
}

// Reads the command line from `arguments[at]` on.
class Reader {
 public:
  Reader(std::span<const std::string_view> arguments, CommandLine& options)
      : arguments_(arguments), options_(options) {}

  Result<void> ReadAll() {
    bool options_ended = false;
    for (at_ = 0; at_ < arguments_.size(); ++at_) {
      const std::string_view argument = arguments_[at_];
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (options_ended || argument == "-" || !argument.starts_with("-")) {
        return Failure{"unexpected argument " + Quoted(argument)};
      } else if (argument.starts_with("--")) {
        TRY(ReadLong(argument));
      } else {
        TRY(ReadShorts(argument.substr(1)));
      }
    }
    return Success();
  }

 private:
  Result<void> ReadLong(std::string_view argument) {
    const Split option = SplitArgument(argument);
    const std::string name(option.name);
    const OptionSpec* spec = FindLong(option.name);
    if (spec == nullptr) return Failure{"unknown option " + Quoted(name)};
    if (spec->takes == Takes::kNothing && option.value) return Failure{name + " takes no value"};
    std::optional<std::string_view> value = option.value;
    // `--scale 2`: the value is the next argument, whatever it looks like.
    // An optional value is only ever written with '='.
    if (spec->takes == Takes::kValue && !value && at_ + 1 < arguments_.size()) {
      value = arguments_[++at_];
    }
    if (spec->takes == Takes::kValue && !value) {
      return Failure{name + " needs a value, as in " + name + "=..."};
    }
    return Apply(*spec, value);
  }

  // -h, -V, or both together as -hV.
  Result<void> ReadShorts(std::string_view letters) {
    for (const char letter : letters) {
      const OptionSpec* spec = FindShort(letter);
      if (spec == nullptr) return Failure{"unknown option " + Quoted(std::string("-") + letter)};
      TRY(Apply(*spec, std::nullopt));
    }
    return Success();
  }

  Result<void> Apply(const OptionSpec& spec, std::optional<std::string_view> value) {
    // Asking twice for the help or the version changes nothing; any other
    // option given twice is a mistake whichever one was meant.
    if (spec.once) {
      for (const std::string_view earlier : seen_) {
        if (earlier == spec.name) return Failure{std::string(spec.name) + " is given twice"};
      }
      seen_.push_back(spec.name);
    }
    return spec.apply(value, options_);
  }

  std::span<const std::string_view> arguments_;
  CommandLine& options_;
  // Shared by ReadAll and ReadLong: when ReadLong takes the next argument as a value it moves this
  // on, so the loop in ReadAll does not read that value as an option.
  std::size_t at_ = 0;
  std::vector<std::string_view> seen_;
};

// The options that go together only in some ways.
Result<void> CheckTogether(const CommandLine& o) {
  const bool typed = o.key_script || o.key_file;
  const std::string keys = o.key_file ? "--keys-file" : "--keys";
  if (typed && o.display != kAutoDisplay && !FindDisplay(o.display)->typed_keys) {
    return Failure{keys + " types into the " + std::string(TypedKeysDisplay().name) +
                   " display; it cannot be used with --display=" + o.display};
  }
  if (o.key_script && o.key_file) return Failure{"--keys and --keys-file cannot be used together"};
  if (o.frame_ms && !o.record_gif) {
    return Failure{"--frame-ms sets the frame time of --record=FILE.gif"};
  }
  // A script already says when each key comes.
  if (o.play && typed) return Failure{"--play cannot be used with " + keys};
  if (o.play && o.display != kAutoDisplay && FindDisplay(o.display)->typed_keys) {
    return Failure{"--play plays on a keyboard, which the " + o.display + " display has not"};
  }
  return Success();
}

// The lines of every option in --help, in the order of the table.
std::string OptionLines(const std::string& display_lines) {
  const std::string typed(TypedKeysDisplay().name);
  std::string lines;
  for (const OptionSpec& spec : kOptions) {
    if (spec.help.empty()) {
      lines += display_lines;
      continue;
    }
    std::string help(spec.help);
    constexpr std::string_view kPlaceholder = "HELPED_DISPLAY";
    if (const auto at = help.find(kPlaceholder); at != std::string::npos) {
      help.replace(at, kPlaceholder.size(), typed);
    }
    lines += help;
  }
  return lines;
}

}  // namespace

Result<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine options;
  TRY(Reader(arguments, options).ReadAll());
  TRY(CheckTogether(options));
  return options;
}

std::string UsageLine() {
  return "usage: ripple [--display=" + DisplayNames("|") +
         "] [--scale=N|fit] [--fullscreen] "
         "[--record=DIR|FILE.gif] [--frame-ms=N] [--keys=SCRIPT|--keys-file=FILE] [--pace=N] "
         "[--play[=N]] [-h|--help] [-V|--version]";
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
  // Each display built says what its keys do and where its picture goes,
  // as this system has them.
  std::string notes;
  for (const DisplayKind* kind : BuiltDisplays()) notes += kind->notes;
  const std::string_view before_notes = notes.empty() ? "" : "\n";
  return UsageLine() +
         "\n"
         "\n"
         "A circular wave, sixteen images to one period. Keys: A shows the next\n"
         "image, Esc ends; any key stops an image being drawn.\n"
         "\n" +
         OptionLines(displays) +
         "\n"
         "A value may also be the next argument (--scale 2); -- ends the options.\n"
         "--keys and --keys-file imply --display=" +
         typed + " and go with no other display.\n" + ignored +
         "--record and --pace work with every display; --play with the window and\n"
         "the terminal, where Space, + and - are the player's keys.\n" +
         std::string(before_notes) + notes;
}

}  // namespace ripple
