#include "input/script_keyboard.h"

namespace ripple {

void ScriptKeyboard::WaitForEvents() {
  // Keys still in the buffer (behind a dropped one) come first: the
  // keyboard asks for the next token only when nothing is left to read.
  const ScriptToken* token = Next();
  if (token == nullptr || token->column != ScriptToken::kWhenWaiting) {
    ended_ = true;
    return;
  }
  TypeNext();
}

void ScriptKeyboard::ColumnDrawn(std::int32_t column) {
  // A token whose column this image has already passed waits for the next
  // image, where the column comes round again.
  for (const ScriptToken* token = Next(); token != nullptr && token->column == column;
       token = Next()) {
    if (keyboard_.Full()) {
      // Nothing is read from the buffer before the poll, so the token is
      // lost, and so is every repetition of it: they are dropped at once,
      // as they would each be, so that a count of billions costs no more
      // than one.
      script_.DropRepetitions();
      next_read_ = false;
      continue;
    }
    TypeNext();
  }
}

const ScriptToken* ScriptKeyboard::Next() {
  if (!next_read_) {
    // The script was checked before the run, so a token that cannot be
    // read does not occur; a text that can no longer be read (a file that
    // failed half way) ends the script, and the failure is kept for the
    // report after the run.
    auto next = script_.Next();
    if (next) {
      next_ = std::move(*next);
    } else {
      next_.reset();
      if (!failure_) failure_ = next.failure();
    }
    next_read_ = true;
  }
  return next_ ? &*next_ : nullptr;
}

void ScriptKeyboard::TypeNext() {
  // The PC's buffer holds sixteen keys; the rest of a long burst is lost,
  // as it would be on the machine.
  for (const KeyPair& key : next_->keys) keyboard_.TypePair(key);
  next_read_ = false;
  ++typed_;
}

}  // namespace ripple
