/*
 * Checks how ParseCommandLine turns arguments into a CommandLine or a one-line refusal, and what
 * the usage line, the help and the version text say. Accepted forms are read through the Result
 * that Parse returns, and refusals are matched against pieces of their message. The tests share no
 * state. Which displays exist depends on the build, so expectations about the window and the
 * terminal ask FindDisplay or BuiltDisplays instead of assuming that either is there.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/displays.h"
#include "app/version_text.h"
#include "services/numeric.h"

namespace ripple {
namespace {

// Takes a vector so that a test can write its arguments as a braced list. Reading a field straight
// off a refused result, as in Parse({...})->scale, makes std::get throw std::bad_variant_access,
// which ends the test as a failure, so the short form needs no check of ok() first.
Result<CommandLine> Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(ParseCommandLine, NoArgumentsRunOnTheBestDisplayWithNothingElseChanged) {
  const Result<CommandLine> parsed = Parse({});
  ASSERT_TRUE(parsed.ok()) << parsed.failure().message;
  EXPECT_EQ(parsed->action, CommandAction::kRun);
  EXPECT_EQ(parsed->display, "auto");
  EXPECT_FALSE(parsed->scale.has_value());
  EXPECT_FALSE(parsed->fullscreen);
  EXPECT_FALSE(parsed->record_folder.has_value());
  EXPECT_FALSE(parsed->key_script.has_value());
  EXPECT_FALSE(parsed->key_file.has_value());
  EXPECT_FALSE(parsed->record_gif.has_value());
  EXPECT_FALSE(parsed->frame_ms.has_value());
  EXPECT_FALSE(parsed->pace.has_value());
}

TEST(ParseCommandLine, TakesEveryOptionInItsNameValueForm) {
  const Result<CommandLine> parsed = Parse(
      {"--display=headless", "--scale=3", "--fullscreen", "--record=out dir", "--keys=A <Esc>"});
  ASSERT_TRUE(parsed.ok()) << parsed.failure().message;
  EXPECT_EQ(parsed->display, "headless");
  EXPECT_EQ(parsed->scale, 3);
  EXPECT_TRUE(parsed->fullscreen);
  EXPECT_EQ(parsed->record_folder, "out dir");
  EXPECT_EQ(parsed->key_script, "A <Esc>");
}

TEST(ParseCommandLine, ARecordTargetEndingInGifIsOneAnimatedFile) {
  const Result<CommandLine> gif = Parse({"--record=out/period.gif", "--frame-ms=60"});
  ASSERT_TRUE(gif.ok()) << gif.failure().message;
  EXPECT_EQ(gif->record_gif, "out/period.gif");
  EXPECT_FALSE(gif->record_folder.has_value());
  EXPECT_EQ(gif->frame_ms, 60);
  // Between them the four names show each letter of the ending in both cases, and the name is kept
  // as typed.
  for (const char* name : {"PERIOD.GIF", "x.GiF", "x.gIf", "x.giF"}) {
    EXPECT_EQ(Parse({std::string("--record=") + name})->record_gif, name) << name;
  }
  EXPECT_FALSE(Parse({"--record=period.gif"})->frame_ms.has_value()) << "the default";
  // Both are folders: "gif" has no dot before it, and with the slash at its end "shots.gif/" no
  // longer ends in .gif.
  EXPECT_EQ(Parse({"--record=gif"})->record_folder, "gif");
  EXPECT_EQ(Parse({"--record=shots.gif/"})->record_folder, "shots.gif/");
}

TEST(ParseCommandLine, TakesTheKeysFromAFileAndThePaceInColumnsASecond) {
  const Result<CommandLine> parsed = Parse({"--keys-file=keys.txt", "--pace=200"});
  ASSERT_TRUE(parsed.ok()) << parsed.failure().message;
  EXPECT_EQ(parsed->key_file, "keys.txt");
  EXPECT_FALSE(parsed->key_script.has_value());
  EXPECT_EQ(parsed->pace, 200);
  for (const auto& [argument, pace] :
       {std::pair{"--pace=1", 1}, std::pair{"--pace=1000000", 1000000}}) {
    EXPECT_EQ(Parse({argument})->pace, pace) << argument;
  }
  // Pacing is for every display.
  for (const DisplayKind* kind : BuiltDisplays()) {
    EXPECT_TRUE(Parse({"--pace=60", "--display=" + std::string(kind->name)}).ok()) << kind->name;
  }
}

TEST(ParseCommandLine, PlayTakesAnOptionalRateWrittenWithItsEqualsSign) {
  // Unlike --frame-ms, a bare --play is given its number by the parser, so an empty field means
  // that the option was not used.
  EXPECT_EQ(Parse({"--play"})->play, 8) << "the default rate";
  EXPECT_FALSE(Parse({})->play.has_value());
  for (const auto& [argument, rate] :
       {std::pair{"--play=1", 1}, std::pair{"--play=60", 60}, std::pair{"--play=25", 25}}) {
    EXPECT_EQ(Parse({argument})->play, rate) << argument;
  }
  // The value is never the next argument: that is an operand, refused.
  const auto next = Parse({"--play", "5"});
  // An option that must have a value, such as --scale, does take the next argument; --play leaves
  // the 5 over. ASSERT guards failure(), which needs a refused result.
  ASSERT_FALSE(next.ok());
  EXPECT_EQ(next.failure().message, "unexpected argument \"5\"");
  for (const DisplayKind* kind : BuiltDisplays()) {
    // Displays with typed_keys set are passed over: --play is refused with the headless display,
    // as the refusal table checks.
    if (kind->typed_keys) continue;
    EXPECT_TRUE(Parse({"--play", "--display=" + std::string(kind->name)}).ok()) << kind->name;
  }
}

TEST(ParseCommandLine, NamesEachDisplayAndTheScaleRange) {
  for (const DisplayKind* kind : BuiltDisplays()) {
    const std::string argument = "--display=" + std::string(kind->name);
    EXPECT_EQ(Parse({argument})->display, kind->name);
  }
  EXPECT_EQ(Parse({"--display=auto"})->display, "auto");
  EXPECT_EQ(Parse({"--scale=1"})->scale, 1);
  EXPECT_EQ(Parse({"--scale=16"})->scale, 16);
  // The word fit is a setting of its own: it sets scale_fit and leaves scale empty, while a number
  // does the reverse.
  EXPECT_TRUE(Parse({"--scale=fit"})->scale_fit);
  EXPECT_TRUE(Parse({"--scale", "fit"})->scale_fit);
  EXPECT_FALSE(Parse({"--scale=fit"})->scale.has_value());
  EXPECT_FALSE(Parse({"--scale=2"})->scale_fit);
  // An empty script is a keyboard on which nothing is typed.
  EXPECT_EQ(Parse({"--keys="})->key_script, "");
}

TEST(ParseCommandLine, TakesGnuFormsAsTheirNameValueForms) {
  // Each row holds two command lines that must parse to the same thing. The second may be empty,
  // the first may not, as the messages below call front() on it.
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string_view> same_as;
  };
  // In "-hV" both letters count, and help wins over version as it does with the long names. "-h"
  // with "--help" shows that asking for help twice is accepted, where a second --fullscreen is
  // refused. A lone "--" ends the options and adds nothing, so it equals no arguments at all.
  const Case cases[] = {
      {{"--scale", "2"}, {"--scale=2"}},
      {{"--display", "headless", "--keys", "A <Esc>"}, {"--display=headless", "--keys=A <Esc>"}},
      {{"--record", "out dir"}, {"--record=out dir"}},
      // The next argument is the value whatever it looks like, as getopt has it.
      {{"--keys", "-h"}, {"--keys=-h"}},
      {{"--record", "--"}, {"--record=--"}},
      // A value keeps any '=' after the first.
      {{"--keys=a=b"}, {"--keys", "a=b"}},
      {{"-h"}, {"--help"}},
      {{"-V"}, {"--version"}},
      {{"-hV"}, {"--help"}},
      {{"-V", "--scale", "3"}, {"--scale=3", "--version"}},
      {{"--fullscreen", "--"}, {"--fullscreen"}},
      {{"--"}, {}},
      {{"-h", "--help"}, {"--help"}},
  };
  for (const Case& c : cases) {
    const Result<CommandLine> parsed = Parse(c.arguments);
    const Result<CommandLine> expected = Parse(c.same_as);
    ASSERT_TRUE(parsed.ok()) << c.arguments.front() << ": " << parsed.failure().message;
    ASSERT_TRUE(expected.ok()) << expected.failure().message;
    const CommandLine& got = *parsed;
    const CommandLine& want = *expected;
    // Six fields are compared; a row about another option, such as --pace, needs its field added
    // here to prove anything.
    EXPECT_EQ(got.action, want.action) << c.arguments.front();
    EXPECT_EQ(got.display, want.display) << c.arguments.front();
    EXPECT_EQ(got.scale, want.scale) << c.arguments.front();
    EXPECT_EQ(got.fullscreen, want.fullscreen) << c.arguments.front();
    EXPECT_EQ(got.record_folder, want.record_folder) << c.arguments.front();
    EXPECT_EQ(got.key_script, want.key_script) << c.arguments.front();
  }
  // The table shows only that two forms agree, so the values themselves are checked here. With
  // "--keys", "-h" the action stays kRun because -h was taken as the script and not as a call for
  // help.
  EXPECT_EQ(Parse({"--scale", "2"})->scale, 2);
  EXPECT_EQ(Parse({"--keys", "-h"})->action, CommandAction::kRun);
}

TEST(ParseCommandLine, HelpWinsOverVersionAndBothOverRunning) {
  EXPECT_EQ(Parse({"--help"})->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--version"})->action, CommandAction::kVersion);
  EXPECT_EQ(Parse({"--version", "--help"})->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--help", "--version"})->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--scale=2", "--version"})->action, CommandAction::kVersion);
}

TEST(ParseCommandLine, RefusesUnknownAndMalformedOptionsWithAReason) {
  // Each row pairs arguments with a piece of text that the refusal must contain. Short options are
  // read letter by letter: "-hx" passes h and stops at x, and "-help" stops at e. Where a display
  // may be absent from the build, the expected text depends on FindDisplay, because an unknown
  // name is refused as such and not for its use with the keys. Escapes have the form PrintableText
  // writes: the byte 0x1B comes out as \x1B. The row with --help and --bogus shows that a request
  // for help does not hide a wrong option.
  const std::pair<std::vector<std::string_view>, const char*> cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"-hx"}, "unknown option \"-x\""},
      {{"-help"}, "unknown option \"-e\""},
      {{"-"}, "unexpected argument \"-\""},
      {{"image"}, "unexpected argument \"image\""},
      // After -- nothing is an option, and the program takes no operands.
      {{"--", "--help"}, "unexpected argument \"--help\""},
      {{"--", "--"}, "unexpected argument \"--\""},
      {{"--scale"}, "--scale needs a value, as in --scale=..."},
      {{"--scale", "two"}, "not \"two\""},
      {{"--record", ""}, "--record needs a folder"},
      {{"--keys", "A", "--keys", "B"}, "--keys is given twice"},
      {{"--scale", "2", "--scale=2"}, "--scale is given twice"},
      {{"--fullscreen", "--fullscreen"}, "--fullscreen is given twice"},
      {{"--version=1"}, "--version takes no value"},
      {{"--display"}, "--display needs a value"},
      {{"--display=terminals"}, "not \"terminals\""},
      {{"--display="}, "not \"\""},
      {{"--scale=0"}, "from 1 to 16"},
      {{"--scale=17"}, "from 1 to 16"},
      {{"--scale=-2"}, "from 1 to 16"},
      {{"--scale=2x"}, "not \"2x\""},
      {{"--scale=Fit"}, "--scale takes a whole number from 1 to 16 or fit, not \"Fit\""},
      {{"--scale=fit", "--scale=2"}, "--scale is given twice"},
      {{"--scale="}, "from 1 to 16"},
      {{"--scale"}, "--scale needs a value"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--record="}, "--record needs a folder or a FILE.gif"},
      {{"--pace=0"}, "--pace takes a whole number from 1 to 1000000, not \"0\""},
      {{"--pace=1000001"}, "from 1 to 1000000"},
      {{"--pace=-5"}, "from 1 to 1000000"},
      {{"--pace=fast"}, "not \"fast\""},
      {{"--pace=10.5"}, "not \"10.5\""},
      {{"--pace="}, "from 1 to 1000000"},
      {{"--pace"}, "--pace needs a value"},
      {{"--play=0"}, "--play takes a whole number from 1 to 60, not \"0\""},
      {{"--play=61"}, "from 1 to 60"},
      {{"--play="}, "from 1 to 60"},
      {{"--play=fast"}, "not \"fast\""},
      {{"--play", "--play=3"}, "--play is given twice"},
      {{"--play", "--keys=A"}, "--play cannot be used with --keys"},
      {{"--keys-file=k", "--play=2"}, "--play cannot be used with --keys-file"},
      {{"--play", "--display=headless"}, "which the headless display has not"},
      {{"--record=a.gif", "--frame-ms=5"}, "from 10 to 655350"},
      {{"--record=a.gif", "--frame-ms=655360"}, "from 10 to 655350"},
      {{"--record=a.gif", "--frame-ms=33"}, "a multiple of 10"},
      {{"--record=a.gif", "--frame-ms=x"}, "not \"x\""},
      {{"--frame-ms=100"}, "--frame-ms sets the frame time of --record=FILE.gif"},
      {{"--record=dir", "--frame-ms=100"}, "--frame-ms sets the frame time of --record=FILE.gif"},
      {{"--keys-file="}, "--keys-file needs a file name"},
      {{"--keys-file=-"}, "redirect standard input"},
      {{"--keys-file"}, "--keys-file needs a value"},
      {{"--keys=A", "--keys-file=k"}, "--keys and --keys-file cannot be used together"},
      {{"--keys-file=k", "--display=window"},
       FindDisplay("window") ? "--keys-file types into the headless display" : "not \"window\""},
      {{"--keys-file=k", "--display=terminal"},
       FindDisplay("terminal") ? "cannot be used with --display=terminal" : "not \"terminal\""},
      {{"--keys"}, "--keys needs a value"},
      {{"--scale=2", "--scale=3"}, "--scale is given twice"},
      {{"--keys=A", "--display=window"},
       FindDisplay("window") ? "cannot be used with --display=window" : "not \"window\""},
      {{"--display=terminal", "--keys=A"},
       FindDisplay("terminal") ? "cannot be used with --display=terminal" : "not \"terminal\""},
      {{"--help", "--bogus"}, "unknown option"},
      // What the user typed is shown on the message's one line, control
      // characters as their escapes.
      {{"--scale=2\n3"}, "not \"2\\n3\""},
      {{"--bogus\tx"}, "unknown option \"--bogus\\tx\""},
      {{"im\x1b[2Jage"}, "unexpected argument \"im\\x1B[2Jage\""},
      {{"--display=a\x7f\r"}, "not \"a\\x7F\\r\""},
  };
  for (const auto& [arguments, reason] : cases) {
    const Result<CommandLine> parsed = Parse(arguments);
    // If a row is accepted by mistake, this reports its first argument and the failure() call
    // below then throws, so the rows after it are not run.
    EXPECT_FALSE(parsed.ok()) << arguments.front();
    // One line, which the launch follows with the pointer to --help.
    EXPECT_EQ(parsed.failure().message.find('\n'), std::string::npos) << parsed.failure().message;
    // A search and not a comparison, so a row may give just the telling part, such as "from 1 to
    // 16", and the rest of the wording stays free to change.
    EXPECT_NE(parsed.failure().message.find(reason), std::string::npos)
        << arguments.front() << ": " << parsed.failure().message;
  }
}

TEST(ParseCommandLine, UsageAndHelpNameEveryOption) {
  const std::string usage(UsageLine());
  const std::string help = HelpText();
  // Built up in the order of BuiltDisplays with a bar before each name, so the usage line has to
  // list the displays in that same order.
  std::string displays = "--display=auto";
  for (const DisplayKind* kind : BuiltDisplays()) {
    displays += '|';
    displays += kind->name;
  }
  for (const std::string& option :
       {displays, std::string("--scale=N"), std::string("--fullscreen"),
        std::string("--record=DIR|FILE.gif"), std::string("--frame-ms=N"),
        std::string("--keys=SCRIPT|--keys-file=FILE"), std::string("--pace=N"),
        std::string("--play[=N]"), std::string("--help"), std::string("--version")}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (const char* option :
       {"--display=auto", "--display=headless", "--scale=N", "--fullscreen", "--record=DIR",
        "--record=FILE.gif", "--frame-ms=N", "--keys=SCRIPT", "--keys-file=FILE", "--pace=N",
        "--play[=N]", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every display built, and only those.
  for (const char* name : {"window", "terminal"}) {
    const bool listed = help.find(std::string("--display=") + name) != std::string::npos;
    // Compares two truths, so it fails both when a built display is missing from the help and when
    // an absent one is offered.
    EXPECT_EQ(listed, FindDisplay(name) != nullptr) << name;
  }
  EXPECT_EQ(usage.find('\n'), std::string::npos);
}

TEST(HelpText, SaysWhatKeysImpliesAndWhichOptionsTheDisplaysIgnore) {
  const std::string help = HelpText();
  EXPECT_NE(help.find("--keys and --keys-file imply --display=headless"), std::string::npos)
      << help;
  if (FindDisplay("window") != nullptr) {
    EXPECT_NE(help.find("--scale and --fullscreen are for the window: the other displays "
                        "ignore them"),
              std::string::npos)
        << help;
  } else {
    EXPECT_NE(help.find("which this build does not have"), std::string::npos) << help;
  }
  EXPECT_NE(help.find("(--scale 2)"), std::string::npos) << help;
  // Every line fits an 80-column terminal, the synopsis excepted.
  std::size_t at = help.find('\n') + 1;
  // Starting after the first line break skips the synopsis. The length is counted in bytes without
  // the break, so a line of exactly 80 passes. The last line has to end in a break as well, so
  // that find has one to stop at.
  while (at < help.size()) {
    const std::size_t end = help.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
    at = end + 1;
  }
}

TEST(HelpText, EndsWithWhatEachBuiltDisplayDoes) {
  const std::string help = HelpText();
  // Each display's paragraph, and none of a display left out of the build.
  // (Windows' console has its own, which its Wine test reads.)
  const struct {
    const char* display;
    const char* words;
  } cases[] = {{"window", "\nIn the window, "},
               {"terminal", "\nIn the terminal, "},
               {"terminal", "/dev/tty"},
               {"terminal", "(fg)"}};
  for (const auto& [display, words] : cases) {
    const bool said = help.find(words) != std::string::npos;
    // The help text is added to the message because a phrase that was reworded is easiest to find
    // by reading the whole of it.
    EXPECT_EQ(said, FindDisplay(display) != nullptr) << display << ": " << words << "\n" << help;
  }
  // The example of a key script quotes it as every shell does, cmd's
  // included, where single quotes are not quotes and < would read a file.
  EXPECT_NE(help.find("e.g. --keys=\"A A <Esc>\""), std::string::npos) << help;
  EXPECT_EQ(help.find("--keys='"), std::string::npos) << help;
}

TEST(VersionText, NamesTheVersionTheArithmeticAndEachLibraryWithItsVersion) {
  // A made-up version, so the test proves that the argument is passed through and need not change
  // with the program's own.
  const std::string text = VersionText("9.8.7");
  const std::string first_lines = "ripple 9.8.7\narithmetic: " + std::string(NumericsName()) + "\n";
  // A search with rfind from position 0 can match only at the start, so 0 means that the text
  // begins with these two lines.
  EXPECT_EQ(text.rfind(first_lines, 0), 0u) << text;
  EXPECT_TRUE(std::string_view(NumericsName()) == "x87 extended" ||
              std::string_view(NumericsName()) == "portable double")
      << NumericsName();
  // libpng is expected in each build, the other two only with their display. The blank after each
  // name is part of it, so the version follows directly.
  std::vector<std::string> libraries = {"libpng "};
  if (FindDisplay("window") != nullptr) libraries.push_back("SDL ");
  if (FindDisplay("terminal") != nullptr) libraries.push_back("libchafa ");
  for (const std::string& library : libraries) {
    // The line break makes the name open a line. For "\nlibpng 1.6" found at position p, p + 1 + 7
    // steps over the break and the seven characters of "libpng " to the 1.
    const std::size_t at = text.find("\n" + library);
    ASSERT_NE(at, std::string::npos) << library << " missing from " << text;
    // A version is digits and dots: 2.26.5.
    const std::string version = text.substr(at + 1 + library.size(), 5);
    // Looks at the first digit and the dot after it, so "2.26." passes. The cast matters because
    // isdigit is undefined for most negative values, which a plain char can hold.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version[0])) && version[1] == '.')
        << library << version;
  }
  if (FindDisplay("window") == nullptr) {
    EXPECT_EQ(text.find("SDL"), std::string::npos);
  }
  if (FindDisplay("terminal") == nullptr) {
    EXPECT_EQ(text.find("chafa"), std::string::npos);
  }
}

}  // namespace
}  // namespace ripple
