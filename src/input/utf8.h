#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ripple {

// The one character at the front of some UTF-8 bytes.
struct Utf8Character {
  // The character; nothing for a malformed sequence: a byte that cannot
  // start one, a byte that cannot continue it, an overlong form, a
  // surrogate or a value past U+10FFFF.
  std::optional<char32_t> code_point;
  // The bytes it takes: the whole sequence, or for a malformed one the
  // bytes before the first that cannot belong to it (at least one).
  std::size_t length = 0;
  // The bytes end before the sequence their lead byte announces.
  bool incomplete = false;
};

// Decodes the first character of `bytes`, which must not be empty.
Utf8Character DecodeUtf8Character(std::string_view bytes);

// The code points of a UTF-8 text, as a window's text input or a key script
// carries them. A malformed or cut-off sequence gives U+FFFD for its first
// byte, and decoding goes on after that byte.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// One character as UTF-8; the caller gives a code point up to U+10FFFF.
std::string EncodeUtf8(char32_t code_point);

}  // namespace ripple
