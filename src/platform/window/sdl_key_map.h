#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "input/pc_keyboard.h"
#include "services/keyboard.h"

namespace ripple {

// What a key press asks of the window besides the key itself.
enum class WindowAction { kNone, kToggleFullscreen, kSaveScreenshot };

struct KeyPress {
  std::optional<KeyPair> key;
  WindowAction action = WindowAction::kNone;
};

// Turns SDL's key events and text input into the (character, scan code)
// pairs of a US PC keyboard.
//
// A key that types a character (letters, digits, punctuation, the space,
// the keypad with Num Lock) is taken from the text input that follows its
// key event, so the desktop's layout, Caps Lock and dead keys give the
// character the user sees on the key cap; the key event only lends its scan
// code. Every other key, and every key with Ctrl or Alt, is taken from the
// key event through the BIOS table, and the text input it may also cause
// is dropped. AltGr is not Alt: it types characters.
class SdlKeyMap {
 public:
  KeyPress OnKeyDown(const SDL_Keysym& keysym);
  std::vector<KeyPair> OnText(const char* utf8);

 private:
  std::uint8_t text_scan_code_ = 0;
  bool drop_text_ = false;
};

// The PC key at the place of an SDL key; letters follow the layout's key
// codes, so Ctrl+A is 1 on any layout, everything else the physical place.
std::optional<PcKey> PcKeyFor(const SDL_Keysym& keysym);

KeyModifiers ModifiersFor(std::uint16_t sdl_mod);

}  // namespace ripple
