#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/pc_keyboard.h"
#include "services/keyboard.h"

namespace ripple {

// One key pressed, as a back-end reads it from its own events: where it
// sits on the PC keyboard and which modifiers are held.
struct KeyStroke {
  // Nothing for a key the PC does not have (a virtual keyboard's character,
  // a character a terminal sends without a key of its own): only its text
  // can then be typed.
  std::optional<PcKey> key;
  KeyModifiers modifiers;
  // What the user's layout types with it (UTF-8), when the back-end learns
  // it together with the key, as a browser and a terminal do. A back-end
  // that learns it afterwards (SDL's text input) leaves it empty and hands
  // it to KeyboardController::Type.
  std::optional<std::string> text;
  // Held down and repeating: it types again, but never repeats what it asks
  // of the presenter.
  bool repeat = false;
  // The character the layout puts on the key, unshifted, from a back-end
  // that learns the text only afterwards (SDL's key code): it tells the
  // player's + and - wherever the layout has them.
  std::optional<char32_t> layout_character = std::nullopt;
};

// What a key asks of the presenter instead of, or as well as, typing.
enum class PresenterAction : std::uint8_t {
  kNone,
  kToggleFullscreen,
  kSaveScreenshot,
  kPlayOrPause,  // the player's keys: Space, + and -
  kPlayFaster,
  kPlaySlower,
};

// The presenter's action for a key, if any, and whether the key still
// reaches the program's buffer. The one place that decides which keys the
// presenter takes; the player's keys are taken only while a player runs.
struct PresenterKey {
  PresenterAction action = PresenterAction::kNone;
  bool reaches_program = true;
};
// F12 is the presenter's second screenshot key only where the presenter
// takes screenshots (with_screenshots): elsewhere it is the PC's F12. The
// text is what the layout types with the key, where the back-end knows it
// (KeyStroke::text).
PresenterKey PresenterKeyFor(PcKey key, KeyModifiers modifiers, bool with_player = false,
                             bool with_screenshots = false,
                             const std::optional<std::string>& text = std::nullopt);

// What takes the player's keys (Player).
class PlayerControl {
 public:
  virtual ~PlayerControl() = default;
  virtual void PlayerKey(PresenterAction action) = 0;
};

// The pairs a key types whose text is known with it (or that types none):
// one for most keys, none for a combination the PC ignores or a character
// it lacks, one a character for a text of several. Print Screen without
// Ctrl types nothing: it is the presenter's.
std::vector<KeyPair> PairsTypedBy(const KeyStroke& stroke, bool with_player = false,
                                  bool with_screenshots = false);

// What a back-end does for the keyboard: take the events that are waiting,
// and wait a short while for more.
class KeyEvents {
 public:
  virtual ~KeyEvents() = default;
  // Hands every waiting key event to the keyboard, never waiting; called at
  // each look at the keyboard. A back-end whose queue keeps the events may
  // leave keys there while the keyboard is full.
  virtual void TakeEvents() = 0;
  // Waits a short while for an event, so that waiting costs no processor
  // time; only ever called with the keyboard's buffer empty.
  virtual void WaitForEvents() = 0;
  // True once no key can come any more (see KeySource::InputEnded).
  virtual bool EventsEnded() { return false; }
};

// The PC's keyboard as every display shares it: turns the keys a back-end
// reads into the (character, scan code) pairs of a US PC keyboard, keeps
// them in the 16-key type-ahead buffer, and lets the back-end wait only
// while that buffer is empty, so that keys behind one the poll dropped are
// read before anything waits.
//
// A key that types a character with neither Ctrl nor Alt held (letters,
// digits, punctuation, the space, the keypad where Num Lock gives a
// character) types the character of the user's layout, so that the layout,
// Caps Lock and dead keys give what the user sees on the key cap; its
// place only lends the scan code. Every other key, and every key with Ctrl
// or Alt, goes through the BIOS table, and the text it may also type is
// dropped. AltGr is neither Ctrl nor Alt: it types characters.
class KeyboardController : public KeySource {
 public:
  explicit KeyboardController(KeyEvents& events) : events_(events) {}

  // A key pressed; what it asks of the presenter, which the back-end does
  // (kNone for a repeat). The player's keys go to the player, if one runs,
  // and are kNone here.
  PresenterAction Press(const KeyStroke& stroke);

  // From now on the player's keys go to `player` (null: to the program).
  void AttachPlayer(PlayerControl* player) { player_ = player; }
  // From now on F12 saves a screenshot as Print Screen does (the window).
  void TakeScreenshotKeys() { screenshots_ = true; }
  // Text typed after the key that typed it, or by no key at all (an input
  // method): the character of the key pressed last, or of none.
  void Type(std::string_view utf8);
  // A pair already made, as a key script writes it.
  void TypePair(KeyPair key) { buffer_.Push(key); }

  // Whether the buffer can take another key; a key typed while it is full
  // is lost, as on the PC.
  bool Full() const { return buffer_.Full(); }
  bool Empty() const { return buffer_.Empty(); }

  bool KeyAvailable() override;
  KeyPair ReadKey() override { return buffer_.Pop(); }
  bool InputEnded() override { return events_.EventsEnded(); }
  void WaitForKey() override;

 private:
  KeyEvents& events_;
  PlayerControl* player_ = nullptr;
  bool screenshots_ = false;
  KeyBuffer buffer_;
  // The scan code the next text lends its first character, and whether the
  // text that follows the last key is the desktop's echo of a key already
  // typed (Alt+A as "a").
  std::uint8_t text_scan_code_ = 0;
  bool drop_text_ = false;
};

}  // namespace ripple
