// A browser's keydowns, as KeyboardEvent reports them, turned into the
// pairs of a US PC keyboard.
#include "platform/web/web_key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ripple {
namespace {

// The modifiers go in beside the key text, which already shows their effect: the rows for Shift
// and for Caps Lock both carry "A".
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCapsLock{.caps_lock = true};
constexpr KeyModifiers kNumLock{.num_lock = true};

// One keydown and the pair it must give. The key holds the place on the keyboard, then the text
// the layout gives it, then the modifiers.
struct Case {
  const char* what;
  BrowserKey key;
  // The character first, then the scan code. Nullopt means the keydown gives no key at all, which
  // differs from the pair {0, 0} expected for Ctrl+Break.
  std::optional<KeyPair> pair;
};

// The rows pin down which half of the pair each input decides. Ctrl turns a letter into its number
// in the alphabet, so c gives 3, and leaves the scan code alone. Keys without a character give 0
// or 0xE0 first, and there a modifier may change the scan code: F1 is 0x3B, with Shift 0x54.
TEST(WebKeyMap, GivesEveryKeyItsPcPair) {
  // On other layouts a letter takes the scan code of its US key: "a" typed at KeyQ gives 0x1E, not
  // the 0x10 of that place. A character that is no US letter keeps the code of its place, as the
  // comma at KeyM gives 0x32. With Ctrl that comma counts as M, the thirteenth letter, hence 13.
  // Characters outside ASCII come as code page 437 bytes, é being 0x82, and one the page lacks
  // gives nullopt.
  const Case cases[] = {
      {"a", {"KeyA", "a", kNone}, KeyPair{'a', 0x1E}},
      {"Shift+A", {"KeyA", "A", kShift}, KeyPair{'A', 0x1E}},
      {"Caps Lock a", {"KeyA", "A", kCapsLock}, KeyPair{'A', 0x1E}},
      {"b", {"KeyB", "b", kNone}, KeyPair{'b', 0x30}},
      {"Shift+1", {"Digit1", "!", kShift}, KeyPair{'!', 0x02}},
      {"Space", {"Space", " ", kNone}, KeyPair{' ', 0x39}},
      {"Ctrl+A", {"KeyA", "a", kCtrl}, KeyPair{1, 0x1E}},
      {"Ctrl+C", {"KeyC", "c", kCtrl}, KeyPair{3, 0x2E}},
      {"Alt+A", {"KeyA", "a", kAlt}, KeyPair{0, 0x1E}},
      {"Ctrl+1 gives nothing", {"Digit1", "1", kCtrl}, std::nullopt},
      {"Alt+=", {"Equal", "=", kAlt}, KeyPair{0, 0x83}},
      {"Ctrl+2", {"Digit2", "2", kCtrl}, KeyPair{0, 0x03}},
      {"Esc", {"Escape", "Escape", kNone}, KeyPair{27, 0x01}},
      {"Enter", {"Enter", "Enter", kNone}, KeyPair{13, 0x1C}},
      {"Alt+Enter", {"Enter", "Enter", kAlt}, KeyPair{0, 0x1C}},
      {"Tab", {"Tab", "Tab", kNone}, KeyPair{9, 0x0F}},
      {"Shift+Tab", {"Tab", "Tab", kShift}, KeyPair{0, 0x0F}},
      {"Backspace", {"Backspace", "Backspace", kNone}, KeyPair{8, 0x0E}},
      {"F1", {"F1", "F1", kNone}, KeyPair{0, 0x3B}},
      {"Shift+F1", {"F1", "F1", kShift}, KeyPair{0, 0x54}},
      {"Alt+F10", {"F10", "F10", kAlt}, KeyPair{0, 0x71}},
      {"F11", {"F11", "F11", kNone}, KeyPair{0, 0x85}},
      {"Ctrl+F12", {"F12", "F12", kCtrl}, KeyPair{0, 0x8A}},
      {"Up", {"ArrowUp", "ArrowUp", kNone}, KeyPair{0xE0, 0x48}},
      {"Del", {"Delete", "Delete", kNone}, KeyPair{0xE0, 0x53}},
      {"Ctrl+Left", {"ArrowLeft", "ArrowLeft", kCtrl}, KeyPair{0xE0, 0x73}},
      {"Ctrl+PgUp", {"PageUp", "PageUp", kCtrl}, KeyPair{0xE0, 0x84}},
      {"Ctrl+Pause is Ctrl+Break", {"Pause", "Pause", kCtrl}, KeyPair{0, 0}},
      {"Print Screen is the page's capture", {"PrintScreen", "PrintScreen", kNone}, std::nullopt},
      {"Ctrl+Print Screen", {"PrintScreen", "PrintScreen", kCtrl}, KeyPair{0, 0x72}},
      {"keypad 7 without Num Lock", {"Numpad7", "Home", kNone}, KeyPair{0, 0x47}},
      {"keypad 7 with Num Lock", {"Numpad7", "7", kNumLock}, KeyPair{'7', 0x47}},
      {"keypad Enter", {"NumpadEnter", "Enter", kNone}, KeyPair{13, 0xE0}},
      {"é from a French keyboard", {"Digit2", "\xC3\xA9", kNone}, KeyPair{0x82, 0x03}},
      {"the euro, which code page 437 lacks", {"KeyE", "\xE2\x82\xAC", kNone}, std::nullopt},
      {"AltGr+Q on a German keyboard types its character",
       {"KeyQ", "@", kNone},
       KeyPair{'@', 0x10}},
      {"a dead key types nothing yet", {"BracketLeft", "Dead", kNone}, std::nullopt},
      {"AZERTY A key: the layout's letter", {"KeyQ", "a", kNone}, KeyPair{'a', 0x1E}},
      {"AZERTY Ctrl+A is 1, as on any layout", {"KeyQ", "a", kCtrl}, KeyPair{1, 0x1E}},
      {"AZERTY M place gives its comma", {"KeyM", ",", kNone}, KeyPair{',', 0x32}},
      {"AZERTY Ctrl on the M place keeps the US letter", {"KeyM", ",", kCtrl}, KeyPair{13, 0x32}},
      {"a virtual keyboard's letter, on its US key", {"", "a", kNone}, KeyPair{'a', 0x1E}},
      {"a virtual keyboard's character without a place", {"", "\xC3\xA9", kNone}, KeyPair{0x82, 0}},
      {"a virtual keyboard's unknown key", {"", "Unidentified", kNone}, std::nullopt},
      {"a modifier alone", {"ShiftLeft", "Shift", kShift}, std::nullopt},
      {"Pause alone", {"Pause", "Pause", kNone}, std::nullopt},
  };
  // Each row is translated on its own and a mismatch does not stop the loop, so one run reports
  // every failing row, named by its `what`.
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateBrowserKey(c.key), c.pair) << c.what;
  }
}

}  // namespace
}  // namespace ripple
