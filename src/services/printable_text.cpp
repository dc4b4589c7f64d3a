/*
 * Walks a byte string from the front and builds a copy fit for a message. Each pass of
 * PrintableText takes one printable ASCII byte, one whole UTF-8 sequence that PrintableSequence
 * accepts, or one byte that AppendEscaped rewrites. At least one byte goes each time, so the loop
 * ends, and empty text gives an empty string.
 */
#include "services/printable_text.h"

#include <cstddef>

namespace ripple {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      // Two upper-case digits, high half first: 0x1B takes kHex[1] and kHex[11].
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
  }
}

// The length of the valid UTF-8 sequence at the front of `text` that is not
// a C1 control character, or 0.
std::size_t PrintableSequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // C2 85 decodes to (2 << 6) | 5 = 0x85, a C1 control, so it is refused and PrintableText writes
  // \xC2\x85.
  if (code_point < least || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
      code_point > 0x10FFFF || code_point <= 0x9F) {
    return 0;
  }
  return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += text[0];
      text.remove_prefix(1);
      continue;
    }
    if (const std::size_t length = byte >= 0x80 ? PrintableSequence(text) : 0; length > 0) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    // Just this one byte is given up; the next is tried afresh, so a bad byte does not swallow
    // valid text after it.
    AppendEscaped(out, byte);
    text.remove_prefix(1);
  }
  return out;
}

}  // namespace ripple
