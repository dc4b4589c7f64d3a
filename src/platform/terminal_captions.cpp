/*
 * Turns rows of the screen's text cells, held as code page 437 bytes, into Unicode characters or
 * UTF-8 text. RowText takes its cells from RowCharacters and encodes each with Utf8.
 */
#include "platform/terminal_captions.h"

#include <cstddef>

#include "services/code_page_437.h"

namespace ripple {

std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row) {
  std::array<char32_t, kTextColumns> characters{};
  // Rows count from 1; one out of range yields all zeros, which RowText turns into an empty
  // string.
  if (row < 1 || row > kTextRows) return characters;
  const std::size_t first = static_cast<std::size_t>(row - 1) * kTextColumns;
  for (std::size_t column = 0; column < characters.size(); ++column) {
    const std::uint8_t code = screen.cell_text[first + column];
    // Code 0 marks a cell without a character; the card would draw it as
    // a blank anyway.
    characters[column] = code == 0 ? 0 : Cp437ToUnicode(code);
  }
  return characters;
}

std::string RowText(const ScreenState& screen, int row) {
  std::string text;
  // Counts bytes, not columns, up to the last character that is not blank: "é" and then spaces
  // keeps 2. Blanks before that character stay, so columns still line up.
  std::size_t kept = 0;
  for (char32_t c : RowCharacters(screen, row)) {
    text += Utf8(c == 0 ? U' ' : c);
    if (c != 0 && c != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string Utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example, U+2588 becomes E2 96 88.
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

}  // namespace ripple
