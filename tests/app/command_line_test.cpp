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

ParsedCommandLine Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(ParseCommandLine, NoArgumentsRunOnTheBestDisplayWithNothingElseChanged) {
  const ParsedCommandLine parsed = Parse({});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options.action, CommandAction::kRun);
  EXPECT_EQ(parsed.options.display, "auto");
  EXPECT_FALSE(parsed.options.scale.has_value());
  EXPECT_FALSE(parsed.options.fullscreen);
  EXPECT_FALSE(parsed.options.record_folder.has_value());
  EXPECT_FALSE(parsed.options.key_script.has_value());
  EXPECT_FALSE(parsed.options.key_file.has_value());
  EXPECT_FALSE(parsed.options.record_gif.has_value());
  EXPECT_FALSE(parsed.options.frame_ms.has_value());
  EXPECT_FALSE(parsed.options.pace.has_value());
}

TEST(ParseCommandLine, TakesEveryOptionInItsNameValueForm) {
  const ParsedCommandLine parsed = Parse(
      {"--display=headless", "--scale=3", "--fullscreen", "--record=out dir", "--keys=A <Esc>"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options.display, "headless");
  EXPECT_EQ(parsed.options.scale, 3);
  EXPECT_TRUE(parsed.options.fullscreen);
  EXPECT_EQ(parsed.options.record_folder, "out dir");
  EXPECT_EQ(parsed.options.key_script, "A <Esc>");
}

TEST(ParseCommandLine, ARecordTargetEndingInGifIsOneAnimatedFile) {
  const ParsedCommandLine gif = Parse({"--record=out/period.gif", "--frame-ms=60"});
  ASSERT_TRUE(gif.ok()) << gif.error;
  EXPECT_EQ(gif.options.record_gif, "out/period.gif");
  EXPECT_FALSE(gif.options.record_folder.has_value());
  EXPECT_EQ(gif.options.frame_ms, 60);
  EXPECT_EQ(Parse({"--record=PERIOD.GIF"}).options.record_gif, "PERIOD.GIF");
  EXPECT_FALSE(Parse({"--record=period.gif"}).options.frame_ms.has_value()) << "the default";
  EXPECT_EQ(Parse({"--record=gif"}).options.record_folder, "gif");
  EXPECT_EQ(Parse({"--record=shots.gif/"}).options.record_folder, "shots.gif/");
}

TEST(ParseCommandLine, TakesTheKeysFromAFileAndThePaceInColumnsASecond) {
  const ParsedCommandLine parsed = Parse({"--keys-file=keys.txt", "--pace=200"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options.key_file, "keys.txt");
  EXPECT_FALSE(parsed.options.key_script.has_value());
  EXPECT_EQ(parsed.options.pace, 200);
  for (const auto& [argument, pace] :
       {std::pair{"--pace=1", 1}, std::pair{"--pace=1000000", 1000000}}) {
    EXPECT_EQ(Parse({argument}).options.pace, pace) << argument;
  }
  // Pacing is for every display.
  for (const DisplayKind* kind : BuiltDisplays()) {
    EXPECT_TRUE(Parse({"--pace=60", "--display=" + std::string(kind->name)}).ok()) << kind->name;
  }
}

TEST(ParseCommandLine, NamesEachDisplayAndTheScaleRange) {
  for (const DisplayKind* kind : BuiltDisplays()) {
    const std::string argument = "--display=" + std::string(kind->name);
    EXPECT_EQ(Parse({argument}).options.display, kind->name);
  }
  EXPECT_EQ(Parse({"--display=auto"}).options.display, "auto");
  EXPECT_EQ(Parse({"--scale=1"}).options.scale, 1);
  EXPECT_EQ(Parse({"--scale=16"}).options.scale, 16);
  EXPECT_TRUE(Parse({"--scale=fit"}).options.scale_fit);
  EXPECT_TRUE(Parse({"--scale", "fit"}).options.scale_fit);
  EXPECT_FALSE(Parse({"--scale=fit"}).options.scale.has_value());
  EXPECT_FALSE(Parse({"--scale=2"}).options.scale_fit);
  // An empty script is a keyboard on which nothing is typed.
  EXPECT_EQ(Parse({"--keys="}).options.key_script, "");
}

TEST(ParseCommandLine, TakesGnuFormsAsTheirNameValueForms) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string_view> same_as;
  };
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
    const ParsedCommandLine parsed = Parse(c.arguments);
    const ParsedCommandLine expected = Parse(c.same_as);
    ASSERT_TRUE(parsed.ok()) << c.arguments.front() << ": " << parsed.error;
    ASSERT_TRUE(expected.ok()) << expected.error;
    const CommandLine& got = parsed.options;
    const CommandLine& want = expected.options;
    EXPECT_EQ(got.action, want.action) << c.arguments.front();
    EXPECT_EQ(got.display, want.display) << c.arguments.front();
    EXPECT_EQ(got.scale, want.scale) << c.arguments.front();
    EXPECT_EQ(got.fullscreen, want.fullscreen) << c.arguments.front();
    EXPECT_EQ(got.record_folder, want.record_folder) << c.arguments.front();
    EXPECT_EQ(got.key_script, want.key_script) << c.arguments.front();
  }
  EXPECT_EQ(Parse({"--scale", "2"}).options.scale, 2);
  EXPECT_EQ(Parse({"--keys", "-h"}).options.action, CommandAction::kRun);
}

TEST(ParseCommandLine, HelpWinsOverVersionAndBothOverRunning) {
  EXPECT_EQ(Parse({"--help"}).options.action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--version"}).options.action, CommandAction::kVersion);
  EXPECT_EQ(Parse({"--version", "--help"}).options.action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--help", "--version"}).options.action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--scale=2", "--version"}).options.action, CommandAction::kVersion);
}

TEST(ParseCommandLine, RefusesUnknownAndMalformedOptionsWithAReason) {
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
    const ParsedCommandLine parsed = Parse(arguments);
    EXPECT_FALSE(parsed.ok()) << arguments.front();
    // One line, which the launch follows with the pointer to --help.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find(reason), std::string::npos)
        << arguments.front() << ": " << parsed.error;
    EXPECT_EQ(parsed.options.action, CommandAction::kRun) << arguments.front();
  }
}

TEST(ParseCommandLine, UsageAndHelpNameEveryOption) {
  const std::string usage(UsageLine());
  const std::string help = HelpText();
  std::string displays = "--display=auto";
  for (const DisplayKind* kind : BuiltDisplays()) {
    displays += '|';
    displays += kind->name;
  }
  for (const std::string& option :
       {displays, std::string("--scale=N"), std::string("--fullscreen"),
        std::string("--record=DIR|FILE.gif"), std::string("--frame-ms=N"),
        std::string("--keys=SCRIPT|--keys-file=FILE"), std::string("--pace=N"),
        std::string("--help"), std::string("--version")}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (const char* option : {"--display=auto", "--display=headless", "--scale=N", "--fullscreen",
                             "--record=DIR", "--record=FILE.gif", "--frame-ms=N", "--keys=SCRIPT",
                             "--keys-file=FILE", "--pace=N", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every display built, and only those.
  for (const char* name : {"window", "terminal"}) {
    const bool listed = help.find(std::string("--display=") + name) != std::string::npos;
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
  while (at < help.size()) {
    const std::size_t end = help.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
    at = end + 1;
  }
}

TEST(VersionText, NamesTheVersionTheArithmeticAndEachLibraryWithItsVersion) {
  const std::string text = VersionText("9.8.7");
  const std::string first_lines = "ripple 9.8.7\narithmetic: " + std::string(NumericsName()) + "\n";
  EXPECT_EQ(text.rfind(first_lines, 0), 0u) << text;
  EXPECT_TRUE(std::string_view(NumericsName()) == "x87 extended" ||
              std::string_view(NumericsName()) == "portable double")
      << NumericsName();
  std::vector<std::string> libraries = {"libpng "};
  if (FindDisplay("window") != nullptr) libraries.push_back("SDL ");
  if (FindDisplay("terminal") != nullptr) libraries.push_back("libchafa ");
  for (const std::string& library : libraries) {
    const std::size_t at = text.find("\n" + library);
    ASSERT_NE(at, std::string::npos) << library << " missing from " << text;
    // A version is digits and dots: 2.26.5.
    const std::string version = text.substr(at + 1 + library.size(), 5);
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
