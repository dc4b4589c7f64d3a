/*
 * Converts typed text in two steps: UTF-8 bytes to code points, then one code point to its code
 * page 437 byte. Decoding never stops at bad input; each byte it can't use becomes one U+FFFD.
 */
#include "platform/typed_text.h"

#include "services/code_page_437.h"

namespace ripple {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The number of bytes of a sequence from its lead byte; 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> code_points;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = SequenceLength(lead);
    // Checking the length against the end of the text here keeps the loop below from reading past
    // it.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
      code_points.push_back(kReplacement);
      ++at;
      continue;
    }
    // The mask keeps the lead byte's payload bits: E2 82 AC has length 3, mask 0x0F, and grows
    // from 0x2 to 0x82 to 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) ||
        value > 0x10FFFF) {
      code_points.push_back(kReplacement);
      // Skipping one byte, not the whole length, keeps what follows: C3 41 gives U+FFFD, then "A".
      ++at;
      continue;
    }
    code_points.push_back(value);
    at += static_cast<std::size_t>(length);
  }
  return code_points;
}

std::optional<std::uint8_t> TypedCharacter(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return std::nullopt;
  return UnicodeToCp437(code_point);
}

}  // namespace ripple
