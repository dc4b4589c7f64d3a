#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/pc_keyboard.h"
#include "services/keyboard.h"

namespace ripple {

// One keydown as a browser reports it: `code` names the physical place of
// the key on a US keyboard ("KeyA", "Digit1", "ArrowUp", "Numpad7"), `key`
// what the user's layout makes of it ("a", "é", "Enter", "Dead"). AltGr
// counts as neither Ctrl nor Alt: it types characters, and a browser that
// reports it as Ctrl+Alt also reports the AltGraph state.
struct BrowserKey {
  std::string code;
  std::string key;
  KeyModifiers modifiers;
};

// The PC key at the place of a browser's key. Letters follow the layout's
// `key`, so Ctrl+A is 1 on any layout; every other key its physical place.
std::optional<PcKey> PcKeyForBrowserKey(std::string_view code, std::string_view key);

// The (character, scan code) pair a US PC keyboard gives for the keydown,
// or nothing for a key it has no pair for.
//
// A key that types a character with neither Ctrl nor Alt (letters, digits,
// punctuation, the space, the keypad with Num Lock) gives the character of
// `key`, so the layout, Caps Lock and dead keys give what the user sees on
// the key cap; its place only lends the scan code. Every other key, and
// every key with Ctrl or Alt, goes through the PC's key table.
std::optional<KeyPair> TranslateBrowserKey(const BrowserKey& key);

}  // namespace ripple
