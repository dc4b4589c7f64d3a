#pragma once

#include <array>

#include "display/captions.h"
#include "services/screen.h"

namespace ripple {

// The characters last printed in the cells of text row `row` (1..30), as
// Unicode; 0 where no character stands (never printed, or painted over).
std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row);

}  // namespace ripple
