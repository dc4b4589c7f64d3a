#pragma once

#include <array>
#include <cstdint>

namespace ripple {
// One glyph: 16 rows top to bottom, bit 7 of each byte the leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;
extern const std::array<Glyph, 256> kFont8x16;
}  // namespace ripple
