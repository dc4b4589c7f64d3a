#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/keyboard.h"
#include "services/result.h"

namespace ripple {

// One token of a key script: keys typed when the program next waits for a
// key, or keys typed together just before the poll after a given column of
// the image being drawn.
struct ScriptToken {
  static constexpr std::int32_t kWhenWaiting = -1;
  std::int32_t column = kWhenWaiting;  // 0..639 for an `@N:` token
  std::vector<KeyPair> keys;
  std::string text;  // as written, shortened for messages (QuotedText)
};

// Where a script's text comes from: the command line or a file, a piece at
// a time.
class ScriptText {
 public:
  virtual ~ScriptText() = default;
  // Up to `size` more bytes into `into`; 0 at the end of the text. Fails
  // when the text cannot be read.
  virtual Result<std::size_t> Read(char* into, std::size_t size) = 0;
};

// Reads a script one token at a time, so that a script of any length costs
// nothing beyond the token being read; a token longer than kLongestToken is
// refused. Tokens are separated by white space.
// A token is one character (`a`, `A`, `1`, `é`), a named key in angle
// brackets with optional modifiers (`<Esc>`, `<Ctrl+Left>`, `<Alt+Enter>`,
// `<Shift+F1>`, `<Ctrl+Break>`), or `@N:` followed by such keys separated by
// commas (`@100:<Alt+A>,A`); any of them followed by `*N` is that token
// written N times (`A*16`, `@320:x*3`).
class KeyScriptReader {
 public:
  KeyScriptReader() = default;
  explicit KeyScriptReader(std::string script) : pending_(std::move(script)) {}
  explicit KeyScriptReader(std::unique_ptr<ScriptText> text) : text_(std::move(text)) {}

  // The next token, or nothing at the end of the script. Fails for a token
  // that cannot be read, naming it, or for a text that cannot be read.
  Result<std::optional<ScriptToken>> Next();

  // Reads past the next token and every repetition of it at once: false at
  // the end of the script; fails as Next.
  Result<bool> Skip();

  // The repetitions still to come of the token Next gave last are dropped:
  // the next call reads the token after them, at once however many there
  // were.
  void DropRepetitions() { repeats_left_ = 0; }

 private:
  // The written text of the next token, or nothing at the end.
  Result<std::optional<std::string_view>> NextWritten();
  // Appends a further piece of the text; false at its end.
  Result<bool> ReadMore();

  std::unique_ptr<ScriptText> text_;  // null when the whole script is in pending_
  std::string pending_;               // read and not yet taken, from at_
  std::size_t at_ = 0;
  std::optional<ScriptToken> repeated_;
  std::uint64_t repeats_left_ = 0;
};

// Fails with the message for the first token of the script that cannot be
// read. Keeps none of them.
Result<void> CheckKeyScript(std::string_view script);
Result<void> CheckKeyScript(KeyScriptReader& script);

// The longest token a script may hold.
inline constexpr std::size_t kLongestToken = 64 * 1024;

// A piece of written text as a message quotes it: at most its first 40
// characters, with "..." when there were more, and its control bytes
// escaped (PrintableText).
std::string QuotedText(std::string_view written);

// One key as a script writes it, outside or inside angle brackets: the pair
// a US PC keyboard gives; fails with what is wrong with it.
Result<KeyPair> ParseScriptKey(std::string_view written);

}  // namespace ripple
