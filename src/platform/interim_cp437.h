#pragma once

#include <cstdint>
#include <optional>

namespace ripple::interim {

// Stands in for the full code page 437 table of services/code_page_437.h
// until that component is part of this branch: printable ASCII and the
// Latin-1 letters and signs the PC has. Only TypedCharacter calls it; once
// the full table is here, TypedCharacter calls that one and this goes.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace ripple::interim
