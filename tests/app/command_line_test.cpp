#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/displays.h"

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
  // An empty script is a keyboard on which nothing is typed.
  EXPECT_EQ(Parse({"--keys="}).options.key_script, "");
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
      {{"-h"}, "unexpected argument \"-h\""},
      {{"image"}, "unexpected argument \"image\""},
      {{"--display"}, "--display needs a value"},
      {{"--display=terminals"}, "not \"terminals\""},
      {{"--display="}, "not \"\""},
      {{"--scale=0"}, "from 1 to 16"},
      {{"--scale=17"}, "from 1 to 16"},
      {{"--scale=-2"}, "from 1 to 16"},
      {{"--scale=2x"}, "not \"2x\""},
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
  };
  for (const auto& [arguments, reason] : cases) {
    const ParsedCommandLine parsed = Parse(arguments);
    EXPECT_FALSE(parsed.ok()) << arguments.front();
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
                             "--keys-file=FILE", "--pace=N", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every display built, and only those.
  for (const char* name : {"window", "terminal"}) {
    const bool listed = help.find(std::string("--display=") + name) != std::string::npos;
    EXPECT_EQ(listed, FindDisplay(name) != nullptr) << name;
  }
  EXPECT_EQ(usage.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace ripple
