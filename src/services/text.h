#pragma once

#include <cstdint>
#include <string_view>

namespace ripple {

class ByteOutput;
struct ScreenState;

// The text cursor of the graphics screen: 80 columns by 30 rows of 8x16
// cells. Rows 1..29 form the window that scrolls; row 30 never moves.
struct TextCursor {
  std::uint8_t row = 1;
  std::uint8_t column = 1;  // 81 once a row is full
  std::uint8_t window_top = 1;
  std::uint8_t window_bottom = 29;
  std::uint8_t last_row = 30;
  std::uint8_t width = 80;
  std::uint8_t text_colour = 15;
  std::uint8_t fill_colour = 0;
};

// Where printed text goes: onto the screen, or, when standard output was
// redirected at start, to standard output as plain bytes.
struct TextTarget {
  ScreenState& screen;
  TextCursor& cursor;
  ByteOutput* redirected = nullptr;
};

// The cursor as the mode switch leaves it.
void ResetTextCursor(TextCursor& cursor);

// Rows of the window or the last row, columns 1..80; anything else is error 5.
void SetTextCursor(TextCursor& cursor, std::int16_t row, std::int16_t column);

// Byte strings in code page 437.
void PrintString(TextTarget target, std::string_view text);
// A blank or "-", the digits, one blank.
void PrintInteger(TextTarget target, std::int16_t value);
void EndLine(TextTarget target);

// The text PrintInteger prints.
std::string_view FormatInteger(std::int16_t value, char (&buffer)[8]);

}  // namespace ripple
