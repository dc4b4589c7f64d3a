#include "input/keyboard_controller.h"

#include "input/typed_text.h"
#include "input/utf8.h"

namespace ripple {

PresenterKey PresenterKeyFor(PcKey key, KeyModifiers modifiers, bool with_player,
                             bool with_screenshots, const std::optional<std::string>& text) {
  // Print Screen alone takes a picture of the window; Ctrl+Print Screen is
  // the PC's own key. Many desktops take Print Screen for their own tool,
  // so F12 does the same: no desktop takes it by default, and the wave
  // display ignores it anyway.
  if (key == pc_keys::kPrintScreen && !modifiers.ctrl) {
    return PresenterKey{PresenterAction::kSaveScreenshot, false};
  }
  if (with_screenshots && key == pc_keys::kF12 && !modifiers.ctrl && !modifiers.alt) {
    return PresenterKey{PresenterAction::kSaveScreenshot, false};
  }
  // Alt+Enter also reaches the program, whose poll drops it.
  if (key == pc_keys::kEnter && modifiers.alt) {
    return PresenterKey{PresenterAction::kToggleFullscreen, true};
  }
  // Space, + and - without Ctrl or Alt, the keypad's included; + is also
  // =, so that on a US keyboard neither hand needs Shift. Where the
  // back-end says what the user's layout types with the key or puts on it
  // (a browser, a terminal, SDL's key code), + and - are those characters
  // wherever the layout has them (- is the 6 key on a French keyboard);
  // else they are the US places.
  if (with_player && !modifiers.ctrl && !modifiers.alt) {
    const bool keypad = key.block == KeyBlock::kKeypad;
    if (!keypad && key == pc_keys::kSpace)
      return PresenterKey{PresenterAction::kPlayOrPause, false};
    const bool faster = keypad ? key.scan_code == 0x4E
                        : text ? *text == "+" || *text == "="
                               : key.scan_code == 0x0D;
    const bool slower = keypad ? key.scan_code == 0x4A
                        : text ? *text == "-"
                               : key.scan_code == 0x0C;
    if (faster) return PresenterKey{PresenterAction::kPlayFaster, false};
    if (slower) return PresenterKey{PresenterAction::kPlaySlower, false};
  }
  return PresenterKey{};
}

namespace {

// What the layout types with the key, as far as the presenter needs it:
// the text, or else the character the layout puts on the key.
std::optional<std::string> LayoutText(const KeyStroke& stroke) {
  if (stroke.text || !stroke.layout_character) return stroke.text;
  return EncodeUtf8(*stroke.layout_character);
}

bool TypesItsCharacter(const KeyStroke& stroke) {
  const KeyModifiers& modifiers = stroke.modifiers;
  return !modifiers.ctrl && !modifiers.alt &&
         (!stroke.key || TypesCharacter(*stroke.key, modifiers));
}

// Only the first character of a text comes from the key; the rest (an
// input method's word) has no key of its own. A character the PC lacks
// types nothing.
void TypeText(std::string_view utf8, std::uint8_t scan_code, std::vector<KeyPair>& pairs) {
  for (const char32_t code_point : DecodeUtf8(utf8)) {
    const auto character = TypedCharacter(code_point);
    if (!character) continue;
    pairs.push_back(KeyPair{*character, scan_code});
    scan_code = 0;
  }
}

}  // namespace

std::vector<KeyPair> PairsTypedBy(const KeyStroke& stroke, bool with_player,
                                  bool with_screenshots) {
  std::vector<KeyPair> pairs;
  if (stroke.key && !PresenterKeyFor(*stroke.key, stroke.modifiers, with_player, with_screenshots,
                                     LayoutText(stroke))
                         .reaches_program) {
    return pairs;
  }
  if (TypesItsCharacter(stroke)) {
    TypeText(stroke.text.value_or(""), stroke.key ? stroke.key->scan_code : 0, pairs);
  } else if (stroke.key) {
    if (const auto pair = TranslatePcKey(*stroke.key, stroke.modifiers)) pairs.push_back(*pair);
  }
  return pairs;
}

PresenterAction KeyboardController::Press(const KeyStroke& stroke) {
  drop_text_ = false;
  text_scan_code_ = 0;
  const bool with_player = player_ != nullptr;
  PresenterAction action = PresenterAction::kNone;
  if (stroke.key && !stroke.repeat) {
    action = PresenterKeyFor(*stroke.key, stroke.modifiers, with_player, screenshots_,
                             LayoutText(stroke))
                 .action;
  }
  if (action == PresenterAction::kPlayOrPause || action == PresenterAction::kPlayFaster ||
      action == PresenterAction::kPlaySlower) {
    player_->PlayerKey(action);
    action = PresenterAction::kNone;
  }
  if (stroke.key &&
      !PresenterKeyFor(*stroke.key, stroke.modifiers, with_player, screenshots_, LayoutText(stroke))
           .reaches_program) {
    // A key the presenter takes types nothing, nor does the text after it.
    drop_text_ = !stroke.text.has_value();
    return action;
  }
  if (!stroke.text && TypesItsCharacter(stroke)) {
    // The character comes with the text that follows.
    text_scan_code_ = stroke.key ? stroke.key->scan_code : 0;
    return action;
  }
  // The desktop may still send the character of a key typed through the
  // table (Alt+A as "a").
  drop_text_ = !stroke.text.has_value();
  for (const KeyPair& pair : PairsTypedBy(stroke, with_player, screenshots_)) buffer_.Push(pair);
  return action;
}

void KeyboardController::Type(std::string_view utf8) {
  if (drop_text_) {
    drop_text_ = false;
    return;
  }
  std::vector<KeyPair> pairs;
  TypeText(utf8, text_scan_code_, pairs);
  for (const KeyPair& pair : pairs) buffer_.Push(pair);
  text_scan_code_ = 0;
}

bool KeyboardController::KeyAvailable() {
  events_.TakeEvents();
  return !buffer_.Empty();
}

void KeyboardController::WaitForKey() {
  // Keys behind one the poll dropped are there to be read now.
  if (!buffer_.Empty()) return;
  events_.WaitForEvents();
}

}  // namespace ripple
