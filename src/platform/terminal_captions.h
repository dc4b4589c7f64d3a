#pragma once

#include <array>
#include <string>

#include "services/screen.h"

namespace ripple {

// The caption lines of every image: text rows 28, 29 and 30.
inline constexpr int kFirstCaptionRow = 28;
inline constexpr int kCaptionRowCount = 3;

// The characters last printed in the cells of text row `row` (1..30), as
// Unicode; 0 where no character stands (never printed, or painted over).
std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row);

// The same row as UTF-8 text: a blank where no character stands, trailing
// blanks left out.
std::string RowText(const ScreenState& screen, int row);

// One character as UTF-8.
std::string Utf8(char32_t code_point);

}  // namespace ripple
