#pragma once

#include <cstdint>
#include <optional>

namespace ripple {

// The character a code page 437 byte shows on the PC screen. Codes below 0x20
// and 0x7F are the card's pictures (0x01 is ☺, 0x7F is ⌂), not controls, since
// the screen draws every byte. 0x00 is U+0020: the card draws it blank, the
// same as a space, and U+0000 has no glyph of its own. 0xFF is U+00A0.
char32_t Cp437ToUnicode(std::uint8_t code);

// The byte for a typed or written character. A control character (U+0000 to
// U+001F, U+007F) is that same byte: a key such as Return or Escape gives its
// control code, never the picture drawn for it. The pictures themselves give
// their codes too. nullopt for a character the code page cannot show.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace ripple
