#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/keyboard.h"

namespace ripple {

// One token of a key script: keys typed when the program next waits for a
// key, or keys typed together just before the poll after a given column of
// the image being drawn.
struct ScriptToken {
  static constexpr std::int32_t kWhenWaiting = -1;
  std::int32_t column = kWhenWaiting;  // 0..639 for an `@N:` token
  std::vector<KeyPair> keys;
  std::string text;  // as written, for messages
};

// Reads a script one token at a time, so that a script of any length costs
// nothing beyond its text while it is typed. Tokens are separated by white
// space. A token is one character (`a`, `A`, `1`, `é`), a named key in angle
// brackets with optional modifiers (`<Esc>`, `<Ctrl+Left>`, `<Alt+Enter>`,
// `<Shift+F1>`, `<Ctrl+Break>`), or `@N:` followed by such keys separated by
// commas (`@100:<Alt+A>,A`).
class KeyScriptReader {
 public:
  KeyScriptReader() = default;
  explicit KeyScriptReader(std::string script) : script_(std::move(script)) {}

  // The next token; nothing at the end of the script, or when the token
  // cannot be read, with the message naming it in *error.
  std::optional<ScriptToken> Next(std::string* error);

 private:
  std::string script_;
  std::size_t at_ = 0;
};

// The message for the first token of the script that cannot be read, or
// nothing when every token can. Keeps none of them.
std::optional<std::string> CheckKeyScript(std::string_view script);

// One key as a script writes it, outside or inside angle brackets: the pair
// a US PC keyboard gives, or an error message.
struct ScriptKey {
  std::optional<KeyPair> key;
  std::string error;
};
ScriptKey ParseScriptKey(std::string_view written);

}  // namespace ripple
