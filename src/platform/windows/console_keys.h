#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input/keyboard_controller.h"

namespace ripple {

// One key event of the Windows console (KEY_EVENT_RECORD), as plain values:
// whether the key went down, its virtual-key code, the set-1 scan code the
// keyboard sent, the UTF-16 unit it types (0 for none) and the state of the
// modifiers and locks.
struct ConsoleKeyEvent {
  bool down = false;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

// The flags of ConsoleKeyEvent::control_state, as Windows sets them.
namespace console_state {
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
inline constexpr std::uint32_t kNumLock = 0x0020;
inline constexpr std::uint32_t kCapsLock = 0x0080;
// The key sent an 0xE0 prefix: the grey cursor keys, the keypad's Enter
// and slash, Print Screen.
inline constexpr std::uint32_t kEnhanced = 0x0100;
}  // namespace console_state

// Turns console key events into the keys of the PC keyboard, with their
// modifiers and the text they type. The console gives the scan code of
// the key itself, so the PC key is the one pressed, whatever the layout;
// the text is the layout's. A key held down repeats; modifier and lock
// keys on their own, and keys going up, give nothing.
class ConsoleKeyReader {
 public:
  std::optional<KeyStroke> Read(const ConsoleKeyEvent& event);

 private:
  std::optional<std::uint16_t> held_;  // the scan code of the key down last
  char16_t high_surrogate_ = 0;        // the first half of a character
};

}  // namespace ripple
