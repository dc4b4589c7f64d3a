#pragma once

namespace ripple {

// Where every image prints its captions: text rows 28, 29 and 30, from
// column 2, inside the caption box at the bottom left. The terminal shows
// these rows as text where its cells are too small for the glyphs, and the
// tests leave their text cells out of a comparison with the reference
// pictures (tests/data/reference/README.md).
inline constexpr int kFirstCaptionRow = 28;
inline constexpr int kCaptionRowCount = 3;
inline constexpr int kCaptionColumn = 2;

}  // namespace ripple
