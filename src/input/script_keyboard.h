#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "input/key_script.h"
#include "input/keyboard_controller.h"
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
class ScriptKeyboard : public KeyEvents {
 public:
  // The script is read as it is typed; it must have passed CheckKeyScript.
  // A display that also has events of its own to answer at each look at
  // the keyboard (a page that must let the browser run) names itself as
  // `host`.
  explicit ScriptKeyboard(std::string script, KeyEvents* host = nullptr)
      : script_(std::move(script)), host_(host) {}
  explicit ScriptKeyboard(KeyScriptReader script, KeyEvents* host = nullptr)
      : script_(std::move(script)), host_(host) {}

  // The keyboard the script types on.
  KeySource& keys() { return keyboard_; }

  void TakeEvents() override {
    if (host_ != nullptr) host_->TakeEvents();
  }
  // The next plain token is typed.
  void WaitForEvents() override;
  // The script has ended only once the keys it typed have all been read.
  bool EventsEnded() override { return ended_ && keyboard_.Empty(); }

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
  KeyEvents* host_;
  KeyboardController keyboard_{*this};
  std::optional<ScriptToken> next_;
  bool next_read_ = false;
  std::size_t typed_ = 0;
  bool ended_ = false;
  std::optional<Failure> failure_;
};

}  // namespace ripple
