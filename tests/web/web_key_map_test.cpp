// A browser's keydowns, as KeyboardEvent reports them, placed on the keys
// of a US PC keyboard with the text they type.
#include "platform/web/web_key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ripple {
namespace {

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{.ctrl = true};

// Sets the block explicitly, where the letter rows give PcKey a scan code alone and leave the
// block at its default. Keypad 7 expects 0x47 with or without Num Lock; only the text differs,
// empty for "Home" and "7" for "7".
constexpr PcKey Keypad(std::uint8_t scan_code) {
  return PcKey{scan_code, KeyBlock::kKeypad};
}

// The rows fill this by position, so reordering the fields means reordering every row.
struct Case {
  const char* what;
  // Physical code first, then the key's value, then the modifiers: Shift+1 is "Digit1", "!".
  BrowserKey browser;
  // Empty when no PC key is expected. This is independent of the text: a virtual keyboard's é has
  // no key but still types its two UTF-8 bytes.
  std::optional<PcKey> key;
  std::string text;  // empty: the key's value names a key without a character
};

// A letter in the value outranks the physical code: "KeyQ" typing "a" expects 0x1E, the US A key.
// Other characters leave the key at its place, so "KeyM" typing "," stays on 0x32 and "Digit2"
// typing é on 0x03.
TEST(WebKeyMap, PlacesEveryBrowserKeyOnItsPcKeyWithItsText) {
  const Case cases[] = {
      {"a", {"KeyA", "a", kNone}, PcKey{0x1E}, "a"},
      {"Shift+A", {"KeyA", "A", kNone}, PcKey{0x1E}, "A"},
      {"b", {"KeyB", "b", kNone}, PcKey{0x30}, "b"},
      {"Shift+1", {"Digit1", "!", kNone}, PcKey{0x02}, "!"},
      {"Space", {"Space", " ", kNone}, pc_keys::kSpace, " "},
      {"=", {"Equal", "=", kNone}, PcKey{0x0D}, "="},
      {"Esc", {"Escape", "Escape", kNone}, pc_keys::kEscape, ""},
      {"Enter", {"Enter", "Enter", kNone}, pc_keys::kEnter, ""},
      {"Tab", {"Tab", "Tab", kNone}, pc_keys::kTab, ""},
      {"Backspace", {"Backspace", "Backspace", kNone}, pc_keys::kBackspace, ""},
      {"F1", {"F1", "F1", kNone}, pc_keys::kF1, ""},
      {"F10", {"F10", "F10", kNone}, PcKey{0x44}, ""},
      {"F12", {"F12", "F12", kNone}, pc_keys::kF12, ""},
      {"Up", {"ArrowUp", "ArrowUp", kNone}, pc_keys::kUp, ""},
      {"Del", {"Delete", "Delete", kNone}, pc_keys::kDelete, ""},
      {"PgUp", {"PageUp", "PageUp", kNone}, pc_keys::kPageUp, ""},
      {"Pause", {"Pause", "Pause", kNone}, pc_keys::kPause, ""},
      {"Print Screen", {"PrintScreen", "PrintScreen", kNone}, pc_keys::kPrintScreen, ""},
      {"keypad 7 without Num Lock", {"Numpad7", "Home", kNone}, Keypad(0x47), ""},
      {"keypad 7 with Num Lock", {"Numpad7", "7", kNone}, Keypad(0x47), "7"},
      {"keypad Enter", {"NumpadEnter", "Enter", kNone}, Keypad(0x1C), ""},
      {"keypad plus", {"NumpadAdd", "+", kNone}, Keypad(0x4E), "+"},
      {"the extra key of international keyboards", {"IntlBackslash", "<", kNone}, PcKey{0x56}, "<"},
      {"é from a French keyboard", {"Digit2", "\xC3\xA9", kNone}, PcKey{0x03}, "\xC3\xA9"},
      {"a dead key", {"BracketLeft", "Dead", kNone}, PcKey{0x1A}, ""},
      {"AZERTY A key: the layout's letter", {"KeyQ", "a", kNone}, PcKey{0x1E}, "a"},
      {"AZERTY Ctrl+A: the layout's letter", {"KeyQ", "a", kCtrl}, PcKey{0x1E}, "a"},
      {"AZERTY M place gives its comma and keeps the US letter",
       {"KeyM", ",", kNone},
       PcKey{0x32},
       ","},
      {"a virtual keyboard's letter, on its US key", {"", "a", kNone}, PcKey{0x1E}, "a"},
      {"a virtual keyboard's character without a place",
       {"", "\xC3\xA9", kNone},
       std::nullopt,
       "\xC3\xA9"},
      {"a virtual keyboard's unknown key", {"", "Unidentified", kNone}, std::nullopt, ""},
      {"a modifier alone", {"ShiftLeft", "Shift", kNone}, std::nullopt, ""},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's label tells which one
  // failed.
  for (const Case& c : cases) {
    const KeyStroke stroke = StrokeForBrowserKey(c.browser);
    EXPECT_EQ(stroke.key, c.key) << c.what;
    EXPECT_EQ(stroke.text, c.text) << c.what;
  }
  // The table compares only key and text, so the modifiers need a stroke of their own.
  const KeyStroke ctrl = StrokeForBrowserKey({"KeyC", "c", kCtrl});
  EXPECT_TRUE(ctrl.modifiers.ctrl) << "the modifiers are the browser's";
}

}  // namespace
}  // namespace ripple
