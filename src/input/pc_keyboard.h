#pragma once

#include <cstdint>
#include <optional>

#include "services/keyboard.h"

namespace ripple {

// Where a key sits on the PC's 101-key keyboard. The grey cursor block and
// the numeric keypad send the same scan codes 0x47..0x53 and are told apart
// by the BIOS, so they are here.
enum class KeyBlock : std::uint8_t { kMain, kKeypad };

// One physical key of the US PC keyboard, named by its set-1 scan code. In
// the main block 0x37 is Print Screen and 0x45 is Pause/Break (the keys that
// share those codes with the keypad on the old XT keyboard); in the keypad
// block 0x1C is the keypad's Enter and 0x35 its slash.
struct PcKey {
  std::uint8_t scan_code = 0;
  KeyBlock block = KeyBlock::kMain;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The shift state as the BIOS keeps it.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

namespace pc_keys {
inline constexpr PcKey kEscape{0x01};
inline constexpr PcKey kBackspace{0x0E};
inline constexpr PcKey kTab{0x0F};
inline constexpr PcKey kEnter{0x1C};
inline constexpr PcKey kSpace{0x39};
inline constexpr PcKey kF1{0x3B};  // F1..F10 are 0x3B..0x44
inline constexpr PcKey kF11{0x57};
inline constexpr PcKey kF12{0x58};
inline constexpr PcKey kPrintScreen{0x37};
inline constexpr PcKey kPause{0x45};
inline constexpr PcKey kHome{0x47};
inline constexpr PcKey kUp{0x48};
inline constexpr PcKey kPageUp{0x49};
inline constexpr PcKey kLeft{0x4B};
inline constexpr PcKey kRight{0x4D};
inline constexpr PcKey kEnd{0x4F};
inline constexpr PcKey kDown{0x50};
inline constexpr PcKey kPageDown{0x51};
inline constexpr PcKey kInsert{0x52};
inline constexpr PcKey kDelete{0x53};
}  // namespace pc_keys

// What the BIOS puts in the type-ahead buffer for this key in this shift
// state: the (character, scan code) pair, or nothing for a combination the
// keyboard ignores (Ctrl+1, a lone Print Screen). Alt wins over Ctrl, Ctrl
// over Shift, as in the BIOS. The grey cursor keys carry 0xE0 as character.
std::optional<KeyPair> TranslatePcKey(PcKey key, KeyModifiers modifiers);

// Whether the key types a character when neither Ctrl nor Alt is held, so
// that a key map takes that character from the desktop's layout: the digit
// row, the letter rows with their punctuation, the space, the extra key of
// international keyboards, and the keypad where its shift state gives a
// printable character.
bool TypesCharacter(PcKey key, KeyModifiers modifiers);

// The key a printable ASCII character (0x20..0x7E) is typed with on the US
// layout, and whether Shift is held for it.
struct TypedWith {
  PcKey key;
  bool shift = false;
};
std::optional<TypedWith> KeyForCharacter(char character);

// The key and shift state that give an ASCII byte 0x00..0x7F as a terminal
// sends it: printable characters as on the US layout, the control bytes as
// the Ctrl combinations that make them (1..26 Ctrl+A..Z, 0 Ctrl+2, 28..31
// Ctrl with \ ] 6 -), and Tab, Enter, Esc and Backspace (8 and 127) as their
// own keys. Terminals send Ctrl+I, Ctrl+M and Ctrl+[ as those same keys.
struct TypedKey {
  PcKey key;
  KeyModifiers modifiers;
};
std::optional<TypedKey> KeyForAsciiByte(std::uint8_t byte);

// The US layout's key for a letter a..z or A..Z, whatever the case.
std::optional<PcKey> KeyForLetter(char letter);

}  // namespace ripple
