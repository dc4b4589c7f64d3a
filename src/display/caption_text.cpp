#include "display/caption_text.h"

#include <cstddef>

#include "services/code_page_437.h"

namespace ripple {

std::array<char32_t, kTextColumns> RowCharacters(const ScreenState& screen, int row) {
  std::array<char32_t, kTextColumns> characters{};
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

}  // namespace ripple
