#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "input/key_script.h"
#include "platform/display.h"
#include "services/keyboard.h"
#include "services/presenter.h"

namespace ripple {

// No window at all: the picture is only kept (and recorded, when asked),
// and the keyboard is a key script. With standard input redirected the
// keys come from there instead and the script is empty.
//
// Plain tokens are typed one at a time when the program waits for a key.
// An `@N:` token, once its turn has come, types its keys together just
// before the poll after column N of the image being drawn, or else of the
// next image drawn. When the program waits and no plain token is next, the
// input has ended, so a script can never leave the program waiting.
class HeadlessDisplay : public Display, public KeySource, public Presenter {
 public:
  // The script is read as it is typed; it must have passed CheckKeyScript.
  explicit HeadlessDisplay(std::string script) : script_(std::move(script)) {}

  bool KeyAvailable() override { return !buffer_.Empty(); }
  KeyPair ReadKey() override { return buffer_.Pop(); }
  // The script has ended only once the keys it typed have all been read.
  bool InputEnded() override { return ended_ && buffer_.Empty(); }
  void WaitForKey() override;

  bool OpenGraphicsMode() override { return true; }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState&) override {}
  void RestoreTextMode(const ScreenState&) override {}

  KeySource& keys() override { return *this; }
  Presenter& presenter() override { return *this; }
  Result<void> Close() override { return Success(); }

  // The tokens typed so far.
  std::size_t tokens_typed() const { return typed_; }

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
};

// The headless display's entry in the table of displays.
extern const DisplayKind kHeadlessDisplay;

}  // namespace ripple
