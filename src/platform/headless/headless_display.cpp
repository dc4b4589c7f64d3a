#include "platform/headless/headless_display.h"

#include <memory>

namespace ripple {

void HeadlessDisplay::WaitForKey() {
  // Keys still in the buffer (behind a dropped one) come first; the next
  // token is typed only when the program waits with nothing left to read.
  if (!buffer_.Empty()) return;
  const ScriptToken* token = Next();
  if (token == nullptr || token->column != ScriptToken::kWhenWaiting) {
    ended_ = true;
    return;
  }
  TypeNext();
}

void HeadlessDisplay::ColumnDrawn(const ScreenState&, std::int32_t column) {
  // A token whose column this image has already passed waits for the next
  // image, where the column comes round again.
  for (const ScriptToken* token = Next(); token != nullptr && token->column == column;
       token = Next()) {
    TypeNext();
  }
}

const ScriptToken* HeadlessDisplay::Next() {
  if (!next_read_) {
    // The script was checked before the run: a token that cannot be read
    // does not occur, and would end the script.
    std::string error;
    next_ = script_.Next(&error);
    next_read_ = true;
  }
  return next_ ? &*next_ : nullptr;
}

void HeadlessDisplay::TypeNext() {
  // The PC's buffer holds sixteen keys; the rest of a long burst is lost,
  // as it would be on the machine.
  for (const KeyPair& key : next_->keys) buffer_.Push(key);
  next_read_ = false;
  ++typed_;
}

namespace {

Result<std::unique_ptr<Display>> OpenHeadless(const DisplayRequest& request) {
  return std::unique_ptr<Display>(std::make_unique<HeadlessDisplay>(request.key_script));
}

}  // namespace

const DisplayKind kHeadlessDisplay{
    .name = "headless",
    .help = "  --display=headless  no window: keys from --keys or from standard input\n",
    .cannot_open = "cannot run headless",
    .absent = "no headless display",
    .automatic = false,
    .auto_help = {},
    .typed_keys = true,
    .open = OpenHeadless,
};

}  // namespace ripple
