#include "input/pc_keyboard.h"

namespace ripple {

namespace {

// Entries are written as the BIOS returns them in AX: the scan code in the
// high byte, the character in the low byte, so 0x1E61 is 'a' on the A key.
constexpr std::uint16_t kNone = 0xFFFF;

struct Row {
  std::uint8_t scan_code;
  std::uint16_t normal;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
  bool letter = false;  // Caps Lock swaps its two cases
};

constexpr Row L(std::uint8_t scan, char lower) {
  const auto base = static_cast<std::uint16_t>(scan << 8);
  const auto c = static_cast<std::uint16_t>(lower);
  return Row{scan,
             static_cast<std::uint16_t>(base | c),
             static_cast<std::uint16_t>(base | (c - 0x20)),
             static_cast<std::uint16_t>(base | (c - 0x60)),
             base,
             true};
}

// The enhanced keyboard's main block, US layout.
constexpr Row kMainRows[] = {
    {0x01, 0x011B, 0x011B, 0x011B, 0x0100},  // Esc
    {0x02, 0x0231, 0x0221, kNone, 0x7800},   // 1 !
    {0x03, 0x0332, 0x0340, 0x0300, 0x7900},  // 2 @, Ctrl+2 is NUL
    {0x04, 0x0433, 0x0423, kNone, 0x7A00},   // 3 #
    {0x05, 0x0534, 0x0524, kNone, 0x7B00},   // 4 $
    {0x06, 0x0635, 0x0625, kNone, 0x7C00},   // 5 %
    {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^, Ctrl+6 is RS
    {0x08, 0x0837, 0x0826, kNone, 0x7E00},   // 7 &
    {0x09, 0x0938, 0x092A, kNone, 0x7F00},   // 8 *
    {0x0A, 0x0A39, 0x0A28, kNone, 0x8000},   // 9 (
    {0x0B, 0x0B30, 0x0B29, kNone, 0x8100},   // 0 )
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D, 0x0D3D, 0x0D2B, kNone, 0x8300},   // = +
    {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    L(0x10, 'q'),
    L(0x11, 'w'),
    L(0x12, 'e'),
    L(0x13, 'r'),
    L(0x14, 't'),
    L(0x15, 'y'),
    L(0x16, 'u'),
    L(0x17, 'i'),
    L(0x18, 'o'),
    L(0x19, 'p'),
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    L(0x1E, 'a'),
    L(0x1F, 's'),
    L(0x20, 'd'),
    L(0x21, 'f'),
    L(0x22, 'g'),
    L(0x23, 'h'),
    L(0x24, 'j'),
    L(0x25, 'k'),
    L(0x26, 'l'),
    {0x27, 0x273B, 0x273A, kNone, 0x2700},   // ; :
    {0x28, 0x2827, 0x2822, kNone, 0x2800},   // ' "
    {0x29, 0x2960, 0x297E, kNone, 0x2900},   // ` ~
    {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // \ |
    L(0x2C, 'z'),
    L(0x2D, 'x'),
    L(0x2E, 'c'),
    L(0x2F, 'v'),
    L(0x30, 'b'),
    L(0x31, 'n'),
    L(0x32, 'm'),
    {0x33, 0x332C, 0x333C, kNone, 0x3300},   // , <
    {0x34, 0x342E, 0x343E, kNone, 0x3400},   // . >
    {0x35, 0x352F, 0x353F, kNone, 0x3500},   // / ?
    {0x37, kNone, kNone, 0x7200, kNone},     // Print Screen: only Ctrl+PrtSc is a key
    {0x39, 0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0x45, kNone, kNone, 0x0000, kNone},     // Pause; Ctrl+Break leaves (0, 0)
    // The grey cursor block marks its keys with 0xE0.
    {0x47, 0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x48, 0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x49, 0x49E0, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x4B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x4D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x50, 0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x51, 0x51E0, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52, 0x52E0, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53, 0x53E0, 0x53E0, 0x93E0, 0xA300},  // Del
    {0x57, 0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
};

// The numeric keypad: `normal` with Num Lock off, `shift` with it on (Shift
// swaps the two, as on the PC). Alt with keypad digits composes a character
// code on the PC, which no key event here can reproduce, so it gives nothing.
constexpr Row kKeypadRows[] = {
    {0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600},  // Enter
    {0x35, 0xE02F, 0xE02F, 0x9500, 0xA400},  // /
    {0x37, 0x372A, 0x372A, 0x9600, 0x3700},  // *
    {0x47, 0x4700, 0x4737, 0x7700, kNone},   // 7 Home
    {0x48, 0x4800, 0x4838, 0x8D00, kNone},   // 8 Up
    {0x49, 0x4900, 0x4939, 0x8400, kNone},   // 9 PgUp
    {0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // -
    {0x4B, 0x4B00, 0x4B34, 0x7300, kNone},   // 4 Left
    {0x4C, kNone, 0x4C35, 0x8F00, kNone},    // 5
    {0x4D, 0x4D00, 0x4D36, 0x7400, kNone},   // 6 Right
    {0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // +
    {0x4F, 0x4F00, 0x4F31, 0x7500, kNone},   // 1 End
    {0x50, 0x5000, 0x5032, 0x9100, kNone},   // 2 Down
    {0x51, 0x5100, 0x5133, 0x7600, kNone},   // 3 PgDn
    {0x52, 0x5200, 0x5230, 0x9200, kNone},   // 0 Ins
    {0x53, 0x5300, 0x532E, 0x9300, kNone},   // . Del
};

template <std::size_t N>
const Row* FindRow(const Row (&rows)[N], std::uint8_t scan_code) {
  for (const Row& row : rows) {
    if (row.scan_code == scan_code) return &row;
  }
  return nullptr;
}

std::uint16_t FunctionKey(std::uint8_t scan_code, KeyModifiers m) {
  const int n = scan_code - pc_keys::kF1.scan_code;  // 0 for F1
  const int base = m.alt ? 0x68 : m.ctrl ? 0x5E : m.shift ? 0x54 : 0x3B;
  return static_cast<std::uint16_t>((base + n) << 8);
}

std::uint16_t Pick(const Row& row, KeyBlock block, KeyModifiers m) {
  if (m.alt) return row.alt;
  if (m.ctrl) return row.ctrl;
  bool shifted = m.shift;
  if (row.letter && m.caps_lock) shifted = !shifted;
  if (block == KeyBlock::kKeypad && m.num_lock) shifted = !shifted;
  return shifted ? row.shift : row.normal;
}

}  // namespace

std::optional<KeyPair> TranslatePcKey(PcKey key, KeyModifiers modifiers) {
  std::uint16_t ax = kNone;
  if (key.block == KeyBlock::kMain && key.scan_code >= 0x3B && key.scan_code <= 0x44) {
    ax = FunctionKey(key.scan_code, modifiers);
  } else {
    const Row* row = key.block == KeyBlock::kMain ? FindRow(kMainRows, key.scan_code)
                                                  : FindRow(kKeypadRows, key.scan_code);
    if (row != nullptr) ax = Pick(*row, key.block, modifiers);
  }
  if (ax == kNone) return std::nullopt;
  return KeyPair{static_cast<std::uint8_t>(ax & 0xFF), static_cast<std::uint8_t>(ax >> 8)};
}

bool TypesCharacter(PcKey key, KeyModifiers modifiers) {
  if (key.block == KeyBlock::kKeypad) {
    const auto pair = TranslatePcKey(key, modifiers);
    return pair && pair->character >= 0x20 && pair->character < 0x7F;
  }
  const std::uint8_t s = key.scan_code;
  return (s >= 0x02 && s <= 0x0D) || (s >= 0x10 && s <= 0x1B) || (s >= 0x1E && s <= 0x29) ||
         (s >= 0x2B && s <= 0x35) || s == 0x39 || s == 0x56;
}

std::optional<TypedWith> KeyForCharacter(char character) {
  if (character < 0x20 || character > 0x7E) return std::nullopt;
  const auto c = static_cast<std::uint8_t>(character);
  for (const Row& row : kMainRows) {
    if (row.normal != kNone && (row.normal & 0xFF) == c)
      return TypedWith{PcKey{row.scan_code}, false};
    if (row.shift != kNone && (row.shift & 0xFF) == c) return TypedWith{PcKey{row.scan_code}, true};
  }
  return std::nullopt;
}

std::optional<TypedKey> KeyForAsciiByte(std::uint8_t byte) {
  if (byte > 0x7F) return std::nullopt;
  switch (byte) {
    case 0x00:
      return TypedKey{PcKey{0x03}, KeyModifiers{.ctrl = true}};  // Ctrl+2
    case 0x08:
    case 0x7F:
      return TypedKey{pc_keys::kBackspace, {}};
    case 0x09:
      return TypedKey{pc_keys::kTab, {}};
    case 0x0D:
      return TypedKey{pc_keys::kEnter, {}};
    case 0x1B:
      return TypedKey{pc_keys::kEscape, {}};
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    const auto typed = KeyForCharacter(static_cast<char>(byte));
    if (!typed) return std::nullopt;
    return TypedKey{typed->key, KeyModifiers{.shift = typed->shift}};
  }
  // The control bytes: the character with its top bits taken off.
  const char with_ctrl = byte <= 26 ? static_cast<char>('a' + byte - 1) : "\\]6-"[byte - 28];
  const auto typed = KeyForCharacter(with_ctrl);
  if (!typed) return std::nullopt;
  return TypedKey{typed->key, KeyModifiers{.ctrl = true}};
}

std::optional<PcKey> KeyForLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 0x20);
  if (letter < 'a' || letter > 'z') return std::nullopt;
  const auto typed = KeyForCharacter(letter);
  if (!typed) return std::nullopt;
  return typed->key;
}

}  // namespace ripple
