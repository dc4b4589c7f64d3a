#pragma once

#include <array>

#include "display/captions.h"
#include "services/screen.h"

namespace ripple {

// The characters last printed in the cells of text row `row` (1..30), as
// Unicode; 0 where no character stands (never printed, or painted over).
// The terminal shows the caption rows so where its cells are too small for
// the glyphs, and the web page tells the image's caption from them.
std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row);

}  // namespace ripple
