#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ripple {

// The code points of a UTF-8 text, as a window's text input or a key script
// carries them. A malformed sequence gives U+FFFD, which no key can type.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// The code page 437 character a typed code point gives, or nothing when the
// PC has no such character (it is then dropped). Controls are never typed
// as text: they come from their own keys.
std::optional<std::uint8_t> TypedCharacter(char32_t code_point);

}  // namespace ripple
