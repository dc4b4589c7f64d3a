#include "platform/windows/console_keys.h"

#include "input/utf8.h"

namespace ripple {

namespace {

// Windows' virtual-key codes of the keys that only modify others.
bool IsModifierOrLock(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case 0x10:  // Shift
    case 0x11:  // Ctrl
    case 0x12:  // Alt
    case 0x14:  // Caps Lock
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0x5B:  // the Windows keys
    case 0x5C:
    case 0x5D:  // the menu key
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
      return true;
    default:
      return false;
  }
}

constexpr std::uint16_t kVirtualPause = 0x13;

// The PC key a scan code names, told apart by the 0xE0 prefix where the
// cursor block, the keypad and the main block share codes.
std::optional<PcKey> KeyFor(std::uint16_t virtual_key, std::uint16_t scan_code, bool enhanced) {
  if (virtual_key == kVirtualPause) return pc_keys::kPause;
  const auto code = static_cast<std::uint8_t>(scan_code & 0xFF);
  if (code == 0 || code > 0x58) return std::nullopt;
  const bool cursor_block = code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4E;
  if (cursor_block) return PcKey{code, enhanced ? KeyBlock::kMain : KeyBlock::kKeypad};
  if (code == 0x1C || code == 0x35)
    return PcKey{code, enhanced ? KeyBlock::kKeypad : KeyBlock::kMain};
  // Without the prefix 0x37 is the keypad's star; with it, Print Screen.
  if (code == 0x37) return PcKey{code, enhanced ? KeyBlock::kMain : KeyBlock::kKeypad};
  if (code == 0x4A || code == 0x4E) return PcKey{code, KeyBlock::kKeypad};
  return PcKey{code, KeyBlock::kMain};
}

}  // namespace

std::optional<KeyStroke> ConsoleKeyReader::Read(const ConsoleKeyEvent& event) {
  using namespace console_state;
  if (!event.down) {
    if (held_ == event.scan_code) held_.reset();
    return std::nullopt;
  }
  // A character beyond the first plane comes in two events, one half each.
  char32_t character = event.character;
  if (character >= 0xD800 && character <= 0xDBFF) {
    high_surrogate_ = event.character;
    return std::nullopt;
  }
  if (character >= 0xDC00 && character <= 0xDFFF) {
    if (high_surrogate_ == 0) return std::nullopt;
    character =
        0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (character - 0xDC00);
  }
  high_surrogate_ = 0;
  if (IsModifierOrLock(event.virtual_key)) return std::nullopt;

  KeyStroke stroke;
  stroke.key = KeyFor(event.virtual_key, event.scan_code, (event.control_state & kEnhanced) != 0);
  const std::uint32_t state = event.control_state;
  stroke.modifiers.shift = (state & kShift) != 0;
  stroke.modifiers.ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  stroke.modifiers.alt = (state & (kLeftAlt | kRightAlt)) != 0;
  stroke.modifiers.caps_lock = (state & kCapsLock) != 0;
  stroke.modifiers.num_lock = (state & kNumLock) != 0;
  // AltGr is Windows' left Ctrl with the right Alt; a character it types
  // is the layout's, as with no modifier at all.
  const bool alt_gr = (state & kRightAlt) != 0 && (state & kLeftCtrl) != 0;
  if (alt_gr && character >= 0x20) stroke.modifiers.ctrl = stroke.modifiers.alt = false;
  // The text comes with the key: a printable character, or nothing.
  stroke.text = std::string();
  if (character >= 0x20 && character != 0x7F) stroke.text = EncodeUtf8(character);
  stroke.repeat = held_ == event.scan_code;
  held_ = event.scan_code;
  if (!stroke.key && stroke.text->empty()) return std::nullopt;
  return stroke;
}

}  // namespace ripple
