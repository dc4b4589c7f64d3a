#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/keyboard_controller.h"
#include "input/pc_keyboard.h"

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

// The keydown as the keyboard takes it: the PC key at its place, the
// modifiers, and as its text the character of `key` when `key` is one
// character rather than the name of a key without one ("Enter", "Dead").
KeyStroke StrokeForBrowserKey(const BrowserKey& key);

}  // namespace ripple
