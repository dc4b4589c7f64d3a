// The caption rows as text: read from the screen's cells, and wrapped to
// the width of a terminal.
#include "display/caption_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// The three captions of image 16 as the display prints them, from column 2.
ScreenState CaptionedScreen() {
  ScreenState screen;
  const auto print = [&screen](int row, std::string_view text) {
    int column = 2;
    for (const char c : text) {
      screen.cell_text[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)] =
          static_cast<std::uint8_t>(c);
      ++column;
    }
  };
  print(28, "Image No. 16 / 16 ");
  print(29, "Image suivante: appuyez sur \xAE A \xAF.");
  print(30, "Pour quitter, appuyez sur \xAE Echap \xAF.");
  return screen;
}

std::vector<std::u32string> Lines(std::initializer_list<std::u32string_view> lines) {
  return std::vector<std::u32string>(lines.begin(), lines.end());
}

TEST(WrapCaptions, BreaksBetweenWordsAndKeepsGuillemetsWithTheirWord) {
  struct Case {
    int width;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {80, Lines({U"Image No. 16 / 16", U"Image suivante: appuyez sur « A ».",
                  U"Pour quitter, appuyez sur « Echap »."})},
      // The longest caption exactly: nothing moves.
      {36, Lines({U"Image No. 16 / 16", U"Image suivante: appuyez sur « A ».",
                  U"Pour quitter, appuyez sur « Echap »."})},
      // One short of it: the key goes to the next line whole, never
      // "Pour quitter, appuyez sur « Echap" with the » alone below.
      {35, Lines({U"Image No. 16 / 16", U"Image suivante: appuyez sur « A ».",
                  U"Pour quitter, appuyez sur", U"« Echap »."})},
      {30, Lines({U"Image No. 16 / 16", U"Image suivante: appuyez sur", U"« A ».",
                  U"Pour quitter, appuyez sur", U"« Echap »."})},
      {20, Lines({U"Image No. 16 / 16", U"Image suivante:", U"appuyez sur « A ».", U"Pour quitter,",
                  U"appuyez sur", U"« Echap »."})},
      // Narrower than a word: the word is cut.
      {6, Lines({U"Image", U"No. 16", U"/ 16", U"Image", U"suivan", U"te:", U"appuye", U"z sur",
                 U"« A ».", U"Pour", U"quitte", U"r,", U"appuye", U"z sur", U"« Echa", U"p »."})},
  };
  const ScreenState screen = CaptionedScreen();
  for (const Case& c : cases) {
    const std::vector<std::u32string> lines = WrapCaptions(screen, c.width);
    EXPECT_EQ(lines, c.lines) << "width " << c.width;
    for (const std::u32string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.width)) << "width " << c.width;
    }
  }
}

TEST(WrapCaptions, GivesNoLineForARowWithoutCharacters) {
  ScreenState screen = CaptionedScreen();
  // Painted over: the cells of row 29 hold no character.
  std::fill(screen.cell_text.begin() + 28 * kTextColumns,
            screen.cell_text.begin() + 29 * kTextColumns, 0);
  EXPECT_EQ(WrapCaptions(screen, 80),
            Lines({U"Image No. 16 / 16", U"Pour quitter, appuyez sur « Echap »."}));
  EXPECT_TRUE(WrapCaptions(ScreenState{}, 80).empty());
}

}  // namespace
}  // namespace ripple
