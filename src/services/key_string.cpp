/*
 * Stateless helpers that work on strings byte by byte, so a zero byte counts as data.
 */
#include "services/key_string.h"

#include <utility>

#include "services/runtime_error.h"

namespace ripple {

ByteString UpperCase(ByteString text) {
  for (char& c : text) {
    // The explicit range ignores the locale: 0x61 becomes 0x41.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return text;
}

std::int16_t StringLength(const ByteString& text) {
  return static_cast<std::int16_t>(text.size());
}

ByteString CharString(std::int16_t code) {
  if (code < 0 || code > 255) Fail(ErrorCode::kIllegalFunctionCall);
  // Code 0 gives a string of length one, not an empty one.
  return ByteString(1, static_cast<char>(static_cast<unsigned char>(code)));
}

bool StringsEqual(const ByteString& a, const ByteString& b) {
  return a == b;
}

void AssignString(ByteString& variable, ByteString value) {
  variable = std::move(value);
}

}  // namespace ripple
