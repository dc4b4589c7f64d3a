#include "display/caption_text.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace ripple {
namespace {

void Put(ScreenState& screen, int row, int column, std::uint8_t code) {
  screen.cell_text[static_cast<std::size_t>(row - 1) * kTextColumns + (column - 1)] = code;
}

TEST(RowCharacters, GivesTheRowsCharactersAsUnicodeAndZeroWhereNoneStands) {
  ScreenState screen;
  Put(screen, kFirstCaptionRow, 2, 'I');
  Put(screen, kFirstCaptionRow, 3, 0xAE);                // code page 437's «
  Put(screen, kFirstCaptionRow, kTextColumns, 0xE1);     // its ß, in the last column
  Put(screen, kFirstCaptionRow + 1, 2, 'X');             // the next row is another row
  Put(screen, kFirstCaptionRow - 1, kTextColumns, 'Y');  // so is the one before
  const auto characters = RowCharacters(screen, kFirstCaptionRow);
  for (int column = 1; column <= kTextColumns; ++column) {
    char32_t expected = 0;
    if (column == 2) expected = U'I';
    if (column == 3) expected = U'\u00AB';
    if (column == kTextColumns) expected = U'\u00DF';
    EXPECT_EQ(characters[static_cast<std::size_t>(column - 1)], expected) << "column " << column;
  }
}

TEST(RowCharacters, ARowOutsideTheScreenHasNoCharacters) {
  ScreenState screen;
  screen.cell_text.fill('Z');
  for (const int row : {0, kTextRows + 1, -1}) {
    for (const char32_t c : RowCharacters(screen, row)) EXPECT_EQ(c, 0u) << "row " << row;
  }
  EXPECT_EQ(RowCharacters(screen, kTextRows)[0], U'Z');
}

}  // namespace
}  // namespace ripple
