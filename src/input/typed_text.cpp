/*
 * Rejects control code points, then asks for the code page 437 byte.
 */
#include "input/typed_text.h"

#include "services/code_page_437.h"

namespace ripple {

std::optional<std::uint8_t> TypedCharacter(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return std::nullopt;
  return UnicodeToCp437(code_point);
}

}  // namespace ripple
