#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "input/key_script.h"
#include "services/keyboard.h"
#include "services/result.h"

namespace ripple {

// A keyboard typed by a key script, for the displays that take one (the
// headless display, the web page's ?keys=).
//
// Plain tokens are typed one at a time when the program waits for a key.
// An `@N:` token, once its turn has come, types its keys together just
// before the poll after column N of the image being drawn, or else of the
// next image drawn. When the program waits and no plain token is next, the
// input has ended, so a script can never leave the program waiting.
class ScriptKeyboard : public KeySource {
 public:
  // The script is read as it is typed; it must have passed CheckKeyScript.
  explicit ScriptKeyboard(std::string script) : script_(std::move(script)) {}
  explicit ScriptKeyboard(KeyScriptReader script) : script_(std::move(script)) {}

  bool KeyAvailable() override { return !buffer_.Empty(); }
  KeyPair ReadKey() override { return buffer_.Pop(); }
  // The script has ended only once the keys it typed have all been read.
  bool InputEnded() override { return ended_ && buffer_.Empty(); }
  void WaitForKey() override;

  // Column `column` of the image being drawn is on the screen: the `@`
  // tokens of that column are typed.
  void ColumnDrawn(std::int32_t column);

  // The tokens typed so far.
  std::size_t tokens_typed() const { return typed_; }

  // Fails when the script's text could not be read to its end.
  Result<void> Finished() const {
    if (failure_) return *failure_;
    return Success();
  }

 private:
  // The token whose turn it is, or null at the end of the script.
  const ScriptToken* Next();
  void TypeNext();

  KeyScriptReader script_;
  std::optional<ScriptToken> next_;
  bool next_read_ = false;
  std::size_t typed_ = 0;
  KeyBuffer buffer_;
  bool ended_ = false;
  std::optional<Failure> failure_;
};

}  // namespace ripple
