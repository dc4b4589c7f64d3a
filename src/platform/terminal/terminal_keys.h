#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "input/keyboard_controller.h"

namespace ripple {

// Turns the bytes a terminal sends for key presses into the keys of a US PC
// keyboard, with their modifiers and the text they type, for the keyboard
// (KeyboardController): control bytes and printable ASCII, UTF-8
// characters, and the xterm and VT escape sequences for the cursor block
// and the function keys, with Shift, Ctrl and Alt. Alt arrives as an ESC in
// front of the key.
//
// Esc itself is the first byte of every sequence, so a lone ESC is only
// known once nothing has followed it for a moment. Time is passed in, in
// milliseconds on any steady clock, so that the decoder stays a pure
// function of its input.
class TerminalKeyDecoder {
 public:
  // Long enough for the rest of a sequence sent by one key press to follow
  // over a slow link, short enough that Esc still feels immediate.
  static constexpr std::int64_t kLoneEscapeWaitMs = 25;

  // Bytes read from the terminal at now_ms. Complete keys become available
  // at once; the start of a sequence waits for the rest.
  void Feed(std::string_view bytes, std::int64_t now_ms);

  // A read found nothing more: bytes held back since kLoneEscapeWaitMs ago
  // or longer are taken for what they are so far (a lone Esc, Alt+[ or
  // Alt+O); an unfinished sequence or character is dropped.
  void Expire(std::int64_t now_ms);

  // When Expire would settle the bytes held back; nothing when none are.
  std::optional<std::int64_t> DeadlineMs() const;

  // The oldest decoded key, removed; nothing when there is none.
  std::optional<KeyStroke> NextKey();

 private:
  void Decode();

  std::string pending_;
  std::int64_t last_byte_ms_ = 0;
  std::deque<KeyStroke> keys_;
};

}  // namespace ripple
