// The command line on any arguments: it is either taken, with every value
// in its range, or refused with one line; and options that were taken,
// written out again one by one, are taken as the same.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/displays.h"
#include "fuzz_input.h"

namespace ripple::fuzz {
namespace {

// The arguments: the input cut at each NUL, as the kernel hands them over.
std::vector<std::string> Arguments(std::string_view bytes) {
  std::vector<std::string> arguments(1);
  for (const char c : bytes) {
    if (c == '\0') {
      arguments.emplace_back();
    } else {
      arguments.back() += c;
    }
  }
  return arguments;
}

Result<CommandLine> Parse(const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return ParseCommandLine(views);
}

// The options as a person would write them, each once, in --name=value form.
std::vector<std::string> WrittenOut(const CommandLine& options) {
  std::vector<std::string> arguments;
  if (options.action == CommandAction::kHelp) arguments.push_back("--help");
  if (options.action == CommandAction::kVersion) arguments.push_back("--version");
  arguments.push_back("--display=" + options.display);
  if (options.scale) arguments.push_back("--scale=" + std::to_string(*options.scale));
  if (options.fullscreen) arguments.push_back("--fullscreen");
  if (options.record_folder) arguments.push_back("--record=" + *options.record_folder);
  if (options.key_script) arguments.push_back("--keys=" + *options.key_script);
  return arguments;
}

void FuzzCommandLine(FuzzInput& in) {
  const std::vector<std::string> arguments = Arguments(in.Bytes(in.Remaining()));
  const Result<CommandLine> parsed = Parse(arguments);
  if (!parsed.ok()) {
    // One line of its own: a line break comes only from an argument it
    // quotes.
    std::size_t breaks_given = 0;
    for (const std::string& argument : arguments) {
      breaks_given += static_cast<std::size_t>(std::count(argument.begin(), argument.end(), '\n'));
    }
    FUZZ_CHECK(static_cast<std::size_t>(std::count(parsed.failure().message.begin(),
                                                   parsed.failure().message.end(), '\n')) <=
               breaks_given);
    return;
  }
  const CommandLine& options = *parsed;
  FUZZ_CHECK(options.display == kAutoDisplay || FindDisplay(options.display) != nullptr);
  if (options.scale) FUZZ_CHECK(*options.scale >= 1 && *options.scale <= kLargestScale);
  if (options.record_folder) FUZZ_CHECK(!options.record_folder->empty());
  if (options.action != CommandAction::kRun) return;
  const Result<CommandLine> again = Parse(WrittenOut(options));
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again->display == options.display);
  FUZZ_CHECK(again->scale == options.scale);
  FUZZ_CHECK(again->fullscreen == options.fullscreen);
  FUZZ_CHECK(again->record_folder == options.record_folder);
  FUZZ_CHECK(again->key_script == options.key_script);
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ripple::fuzz::FuzzInput in(data, size);
  ripple::fuzz::FuzzCommandLine(in);
  return 0;
}
