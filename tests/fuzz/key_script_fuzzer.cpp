// The key-script reader on any text: the check before the run and the
// reading during it agree on whether the script can be read, every token
// says when it is typed, and a script written again from its tokens reads
// as the same keys (where a token's text is the token: not a copy of a
// repeated TOKEN*N, not cut short for a message).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "input/key_script.h"

namespace ripple::fuzz {
namespace {

struct Reading {
  std::vector<ScriptToken> tokens;
  bool failed = false;
  bool cut = false;  // stopped at kMostTokens: a count like A*999999999
};

// More tokens than any input of the fuzzer writes out, but for repetitions.
constexpr std::size_t kMostTokens = 100000;

Reading ReadAll(const std::string& script) {
  KeyScriptReader reader(script);
  Reading reading;
  for (;;) {
    if (reading.tokens.size() == kMostTokens) {
      reading.cut = true;
      return reading;
    }
    auto token = reader.Next();
    if (!token || !*token) {
      reading.failed = !token;
      return reading;
    }
    reading.tokens.push_back(std::move(**token));
  }
}

void FuzzScript(FuzzInput& in) {
  const std::string script(in.Bytes(in.Remaining()));
  const Reading reading = ReadAll(script);
  const Result<void> checked = CheckKeyScript(script);
  const std::optional<std::string> problem =
      checked ? std::nullopt : std::optional<std::string>(checked.failure().message);
  // A script read only in part may still hold a bad token further on.
  if (reading.cut) {
    FUZZ_CHECK(!reading.failed);
    return;
  }
  FUZZ_CHECK(problem.has_value() == reading.failed);
  if (problem) FUZZ_CHECK(!problem->empty());
  std::string written;
  bool rewritable = true;
  for (const ScriptToken& token : reading.tokens) {
    FUZZ_CHECK(token.column == ScriptToken::kWhenWaiting ||
               (token.column >= 0 && token.column <= 639));
    FUZZ_CHECK(!token.keys.empty());
    FUZZ_CHECK(token.text.size() <= 40 * 4 + 3);
    if (token.text.find('*') != std::string::npos || token.text.ends_with("...")) {
      rewritable = false;
    }
    written += token.text + " ";
  }
  if (reading.failed || !rewritable) return;
  // The tokens as written, one space apart, are the same script.
  const Reading again = ReadAll(written);
  FUZZ_CHECK(!again.failed);
  FUZZ_CHECK(again.tokens.size() == reading.tokens.size());
  for (std::size_t k = 0; k < again.tokens.size(); ++k) {
    FUZZ_CHECK(again.tokens[k].column == reading.tokens[k].column);
    FUZZ_CHECK(again.tokens[k].keys == reading.tokens[k].keys);
  }
}

}  // namespace
}  // namespace ripple::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ripple::fuzz::FuzzInput in(data, size);
  ripple::fuzz::FuzzScript(in);
  return 0;
}
