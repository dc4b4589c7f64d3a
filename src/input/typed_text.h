#pragma once

#include <cstdint>
#include <optional>

#include "input/utf8.h"  // typed text arrives as UTF-8; U+FFFD types nothing

namespace ripple {

// The code page 437 character a typed code point gives, or nothing when the
// PC has no such character (it is then dropped). Controls are never typed
// as text: they come from their own keys.
std::optional<std::uint8_t> TypedCharacter(char32_t code_point);

}  // namespace ripple
