#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input/key_script.h"
#include "input/script_keyboard.h"
#include "platform/display.h"
#include "services/presenter.h"

namespace ripple {

// No window at all: the picture is only kept (and recorded, when asked),
// and the keyboard is a key script (see ScriptKeyboard). With standard
// input redirected the keys come from there instead and the script is
// empty.
class HeadlessDisplay : public Display, public Presenter {
 public:
  // The script is read as it is typed; it must have passed CheckKeyScript.
  explicit HeadlessDisplay(std::string script) : keyboard_(std::move(script)) {}
  explicit HeadlessDisplay(KeyScriptReader script) : keyboard_(std::move(script)) {}

  bool OpenGraphicsMode() override { return true; }
  void ColumnDrawn(const ScreenState&, std::int32_t column) override {
    keyboard_.ColumnDrawn(column);
  }
  // Nothing is shown, so nothing looks at a column.
  bool WatchesColumns() const override { return false; }
  void ImageEnded(const ScreenState&) override {}
  void RestoreTextMode(const ScreenState&) override {}

  KeySource& keys() override { return keyboard_.keys(); }
  Presenter& presenter() override { return *this; }
  // A script file that could not be read to its end is the run's failure.
  Result<void> Close() override { return keyboard_.Finished(); }

  // The tokens typed so far.
  std::size_t tokens_typed() const { return keyboard_.tokens_typed(); }

 private:
  ScriptKeyboard keyboard_;
};

// The headless display's entry in the table of displays.
extern const DisplayKind kHeadlessDisplay;

}  // namespace ripple
