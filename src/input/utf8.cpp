/*
 * Converts between UTF-8 bytes and code points. The strict decoder takes the sequence length from
 * the lead byte, gathers six bits from each continuation byte and then checks the finished value.
 * The text decoder calls it repeatedly and turns a failure into a replacement character, so bad
 * input never stops it. Encoding picks one to four bytes by the size of the value and checks
 * nothing.
 */
#include "input/utf8.h"

namespace ripple {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The number of bytes of a sequence from its lead byte; 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

Utf8Character DecodeUtf8Character(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = SequenceLength(lead);
  if (length == 0) return Utf8Character{std::nullopt, 1};
  // The lead byte keeps 7 - length bits of the character.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // For E2 82 alone, k reaches 2 of 3 and the result is incomplete with length 2.
    if (k == bytes.size()) return Utf8Character{std::nullopt, k, true};
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return Utf8Character{std::nullopt, k};
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return Utf8Character{std::nullopt, length};
  }
  return Utf8Character{value, length};
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> code_points;
  while (!text.empty()) {
    const Utf8Character decoded = DecodeUtf8Character(text);
    if (!decoded.code_point || decoded.incomplete) {
      code_points.push_back(kReplacement);
      // Only one byte goes, not decoded.length: E2 82 41 gives U+FFFD twice, then A.
      text.remove_prefix(1);
      continue;
    }
    code_points.push_back(*decoded.code_point);
    text.remove_prefix(decoded.length);
  }
  return code_points;
}

std::string EncodeUtf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

}  // namespace ripple
