#pragma once

#include <array>
#include <string>
#include <vector>

#include "display/captions.h"
#include "services/screen.h"

namespace ripple {

// The characters last printed in the cells of text row `row` (1..30), as
// Unicode; 0 where no character stands (never printed, or painted over).
// The terminal shows the caption rows so where its cells are too small for
// the glyphs, and the web page tells the image's caption from them.
std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row);

// The caption rows' text as terminal lines of at most `width` characters:
// each row from its first character to its last, broken between words
// where it does not fit. A guillemet stays with the word it encloses, as a
// non-breaking space holds it in French ("« Echap »." is never split); a
// word longer than a whole line is cut. A row with no character gives no
// line. `width` is at least 1.
std::vector<std::u32string> WrapCaptions(const ScreenState& screen, int width);

}  // namespace ripple
