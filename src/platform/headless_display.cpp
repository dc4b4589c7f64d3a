#include "platform/headless_display.h"

namespace ripple {

void HeadlessDisplay::WaitForKey() {
  if (next_ == script_.size() || script_[next_].column != ScriptToken::kWhenWaiting) {
    ended_ = true;
    return;
  }
  Type(script_[next_++]);
}

void HeadlessDisplay::ColumnDrawn(const ScreenState&, std::int32_t column) {
  // A token whose column this image has already passed waits for the next
  // image, where the column comes round again.
  while (next_ < script_.size() && script_[next_].column == column) Type(script_[next_++]);
}

void HeadlessDisplay::Type(const ScriptToken& token) {
  // The PC's buffer holds sixteen keys; the rest of a long burst is lost,
  // as it would be on the machine.
  for (const KeyPair& key : token.keys) buffer_.Push(key);
}

}  // namespace ripple
