/*
 * Checks how strings and integers are printed on a screen of 30 rows of 80 cells, and into
 * redirected output. A TextTarget joins the screen, the cursor and an optional output: without an
 * output, characters are drawn as glyphs and recorded in cell_text; with one, their bytes go there
 * and the surface stays as it was. The cursor carries over between calls, so a print starts where
 * the last one stopped. Column 81 stands for a full row whose line has not ended yet.
 */
#include "services/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_platform.h"
#include "services/font8x16.h"
#include "services/runtime_error.h"
#include "services/screen.h"

namespace ripple::testing {
namespace {

class Text : public ::testing::Test {
 protected:
  // The mode is set by hand, without SetScreenMode, so these tests need no platform.
  Text() { screen->mode = kGraphicsMode; }

  // Every call builds a new target, but all refer to the fixture's one screen and cursor, so
  // position survives from print to print.
  TextTarget Target() { return TextTarget{*screen, cursor, nullptr}; }
  TextTarget Redirected() { return TextTarget{*screen, cursor, &output}; }

  // The character recorded in a cell, rows and columns from 1.
  char CellText(int row, int column) const {
    // Cells are stored row after row: row 28, column 2 is index 27 * 80 + 1 = 2161.
    return static_cast<char>(
        screen->cell_text[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)]);
  }
  std::string RowText(int row, int first, int last) const {
    std::string text;
    for (int c = first; c <= last; ++c) text += CellText(row, c);
    return text;
  }
  // True when every pixel of the cell is exactly the glyph in ink 15 on 0.
  bool CellShowsGlyph(int row, int column, unsigned char code) const {
    for (int line = 0; line < kCellHeight; ++line) {
      for (int bit = 0; bit < kCellWidth; ++bit) {
        const int x = (column - 1) * kCellWidth + bit;
        const int y = (row - 1) * kCellHeight + line;
        // The high bit of a font byte is the leftmost pixel of the cell.
        const bool ink = (kFont8x16[code][line] & (0x80 >> bit)) != 0;
        if (screen->surface[static_cast<std::size_t>(y * kScreenWidth + x)] != (ink ? 15 : 0)) {
          return false;
        }
      }
    }
    return true;
  }
  // Sets the cursor without the range checks of SetTextCursor, so a test can start at any cell.
  void Place(int row, int column) {
    cursor.row = static_cast<std::uint8_t>(row);
    cursor.column = static_cast<std::uint8_t>(column);
  }

  std::unique_ptr<ScreenState> screen = std::make_unique<ScreenState>();
  TextCursor cursor;
  StringOutput output;
};

TEST(FormatInteger, SignOrBlankThenDigitsThenOneBlank) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, " 0 "},  {1, " 1 "},          {16, " 16 "},       {63, " 63 "},
      {-5, "-5 "}, {-32768, "-32768 "}, {32767, " 32767 "}, {-10, "-10 "},
  };
  for (const auto& [value, text] : cases) {
    // The longest result, -32768 with its trailing blank, takes 7 characters.
    char buffer[8];
    EXPECT_EQ(FormatInteger(value, buffer), text);
  }
}

TEST_F(Text, CaptionRowIsDrawnGlyphByGlyphAndEndsOnTheNextRow) {
  // A colour that is neither ink nor background, so cells left alone can be told from drawn ones.
  screen->surface.fill(6);
  SetTextCursor(cursor, 28, 2);
  PrintString(Target(), "Image No.");
  PrintInteger(Target(), 0);
  PrintString(Target(), "/");
  PrintInteger(Target(), 16);
  EndLine(Target());
  // From column 2 the pieces take 9, 3, 1 and 4 cells, which ends the text in column 18.
  EXPECT_EQ(RowText(28, 2, 18), "Image No. 0 / 16 ");
  for (int c = 2; c <= 18; ++c) {
    EXPECT_TRUE(CellShowsGlyph(28, c, static_cast<unsigned char>(CellText(28, c)))) << c;
  }
  EXPECT_EQ(screen->surface[27 * 16 * kScreenWidth + 18 * 8], 6) << "column 19 untouched";
  EXPECT_EQ(screen->surface[27 * 16 * kScreenWidth + 7], 6) << "column 1 untouched";
  EXPECT_EQ(cursor.row, 29);
  EXPECT_EQ(cursor.column, 1);
}

TEST_F(Text, GuillemetsAreOrdinaryGlyphs) {
  SetTextCursor(cursor, 30, 2);
  PrintString(Target(), "Pour quitter, appuyez sur \xAE Echap \xAF.");
  // The 26 bytes before the opening guillemet fill columns 2 to 27, so it lands in 28.
  EXPECT_TRUE(CellShowsGlyph(30, 28, 0xAE));
  EXPECT_TRUE(CellShowsGlyph(30, 36, 0xAF));
  EXPECT_EQ(cursor.row, 30);
  EXPECT_EQ(cursor.column, 38);
}

TEST_F(Text, ItemsThatDoNotFitStartOnTheNextRow) {
  struct Case {
    int column;
    std::string text;
    int row_after, column_after, first_row, first_column;
  };
  // From column 40, 85 bytes do not fit, so they start on row 6, fill its 80 cells and leave 5 on
  // row 7. From column 1 there is no earlier break, since the row is still empty.
  const Case cases[] = {
      {75, "123456789", 6, 10, 6, 1},  // 9 bytes, 6 cells left
      {75, "123456", 5, 81, 5, 75},    // ends exactly in column 80
      {1, std::string(80, 'x'), 5, 81, 5, 1},
      {1, std::string(85, 'y'), 6, 6, 5, 1},  // longer than a row: wraps byte by byte
      {40, std::string(85, 'z'), 7, 6, 6, 1},
  };
  for (const Case& c : cases) {
    // Clears the record so that a character left by the previous case cannot satisfy the check.
    screen->cell_text.fill(0);
    Place(5, c.column);
    PrintString(Target(), c.text);
    EXPECT_EQ(cursor.row, c.row_after) << c.text.size() << "@" << c.column;
    EXPECT_EQ(cursor.column, c.column_after) << c.text.size() << "@" << c.column;
    EXPECT_EQ(CellText(c.first_row, c.first_column), c.text[0]) << c.text.size();
  }
}

TEST_F(Text, FullRowEndsOnceAndTheEmptyStringKeepsColumn81) {
  Place(5, 75);
  PrintString(Target(), "123456");
  PrintString(Target(), "");
  EXPECT_EQ(cursor.column, 81);
  // Filling the row did not move the cursor down, so ending the line goes down one row, not two.
  EndLine(Target());
  EXPECT_EQ(cursor.row, 6);
  EXPECT_EQ(cursor.column, 1);
  Place(5, 75);
  PrintString(Target(), "123456");
  PrintInteger(Target(), 7);
  EXPECT_EQ(RowText(6, 1, 3), " 7 ");
}

TEST_F(Text, ControlBytesAreDrawnFromTheFontOneByOne) {
  Place(3, 78);
  PrintString(Target(), std::string("a\x01\x1F", 3));
  EXPECT_TRUE(CellShowsGlyph(3, 78, 'a'));
  EXPECT_TRUE(CellShowsGlyph(3, 79, 0x01));
  EXPECT_TRUE(CellShowsGlyph(3, 80, 0x1F));
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.column, 81);
}

TEST_F(Text, EndLineScrollsTheWindowAndLeavesRow30) {
  // Each text row gets one colour from 1 to 7, different from its neighbours and never 0, so both
  // a shift by one row and a blanked row show up.
  for (int y = 0; y < kScreenHeight; ++y) {
    std::fill_n(screen->surface.begin() + y * kScreenWidth, kScreenWidth,
                static_cast<std::uint8_t>(y / 16 % 7 + 1));
  }
  const auto before = screen->surface;
  // Row 30 lies below the window, yet ending a line there scrolls the window just as on row 29 and
  // brings the cursor back to row 29.
  for (const int start_row : {29, 30}) {
    screen->surface = before;
    Place(start_row, 12);
    EndLine(Target());
    EXPECT_EQ(cursor.row, 29);
    EXPECT_EQ(cursor.column, 1);
    for (int y = 0; y < 448; ++y) {
      ASSERT_EQ(screen->surface[static_cast<std::size_t>(y * kScreenWidth + 321)],
                before[static_cast<std::size_t>((y + 16) * kScreenWidth + 321)])
          << y;
    }
    for (int y = 448; y < 464; ++y) ASSERT_EQ(screen->surface[y * kScreenWidth + 5], 0) << y;
    for (int y = 464; y < 480; ++y) {
      ASSERT_EQ(screen->surface[y * kScreenWidth + 600], before[y * kScreenWidth + 600]) << y;
    }
  }
}

TEST_F(Text, EndLineElsewhereMovesDownWithoutDrawing) {
  screen->surface.fill(4);
  Place(16, 30);
  EndLine(Target());
  EXPECT_EQ(cursor.row, 17);
  EXPECT_EQ(cursor.column, 1);
  for (const std::uint8_t pixel : screen->surface) ASSERT_EQ(pixel, 4);
}

TEST_F(Text, SetTextCursorAcceptsTheWindowAndTheLastRowOnly) {
  const std::pair<int, int> accepted[] = {{1, 1}, {29, 80}, {30, 2}, {28, 2}};
  for (const auto& [row, column] : accepted) {
    SetTextCursor(cursor, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    EXPECT_EQ(cursor.row, row);
    EXPECT_EQ(cursor.column, column);
  }
  // Cut to 8 bits, 286 would become 30 and 257 would become 1, both valid, so the range check has
  // to use the full 16-bit values.
  const std::pair<int, int> rejected[] = {{31, 1},  {0, 1},   {1, 0},           {1, 81}, {-1, 1},
                                          {256, 1}, {1, 257}, {-32768, -32768}, {286, 2}};
  for (const auto& [row, column] : rejected) {
    // A known position, to show that a refused call changes neither row nor column, even when only
    // one is out of range.
    Place(7, 7);
    try {
      SetTextCursor(cursor, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
      ADD_FAILURE() << row << "," << column;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIllegalFunctionCall);
    }
    EXPECT_EQ(cursor.row, 7);
    EXPECT_EQ(cursor.column, 7);
  }
}

TEST_F(Text, RedirectedTextGoesToStandardOutputUnchanged) {
  screen->surface.fill(6);
  const auto before = screen->surface;
  SetTextCursor(cursor, 28, 2);
  PrintString(Redirected(), "Image No.");
  PrintInteger(Redirected(), 16);
  PrintString(Redirected(), "/");
  PrintInteger(Redirected(), 16);
  EndLine(Redirected());
  SetTextCursor(cursor, 29, 2);
  PrintString(Redirected(), "\xAE A \xAF.");
  // Only the ended line adds a carriage return and line feed; moving the cursor to row 29 writes
  // nothing.
  EXPECT_EQ(output.text(), "Image No. 16 / 16 \r\n\xAE A \xAF.");
  EXPECT_EQ(screen->surface, before);
}

TEST_F(Text, RedirectedWrapsAlsoEndLinesWithCarriageReturnLineFeed) {
  Place(1, 78);
  // The number takes 5 cells with its blanks, but only columns 78 to 80 are left, so the line
  // break comes first.
  PrintInteger(Redirected(), 123);
  EXPECT_EQ(output.text(), "\r\n 123 ");
}

}  // namespace
}  // namespace ripple::testing
