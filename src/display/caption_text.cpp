#include "display/caption_text.h"

#include <algorithm>
#include <cstddef>

#include "services/code_page_437.h"

namespace ripple {

namespace {

constexpr char32_t kOpeningGuillemet = U'\u00AB';
constexpr char32_t kClosingGuillemet = U'\u00BB';

// The row's characters from the first to the last, an unprinted cell
// between them read as a blank.
std::u32string RowText(const ScreenState& screen, int row) {
  const auto characters = RowCharacters(screen, row);
  const auto printed = [](char32_t c) { return c != 0 && c != U' '; };
  const auto first = std::find_if(characters.begin(), characters.end(), printed);
  if (first == characters.end()) return {};
  const auto last = std::find_if(characters.rbegin(), characters.rend(), printed).base();
  std::u32string text;
  for (auto at = first; at != last; ++at) text += *at == 0 ? U' ' : *at;
  return text;
}

// The pieces a line may not be broken inside: the words, with "«" joined
// to the word after it and "»" to the word before.
std::vector<std::u32string> Pieces(const std::u32string& text) {
  std::vector<std::u32string> pieces;
  bool join_next = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(U' ', at);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!pieces.empty() && (join_next || word.front() == kClosingGuillemet)) {
      pieces.back() += U' ' + word;
    } else {
      pieces.push_back(word);
    }
    join_next = word == std::u32string(1, kOpeningGuillemet);
  }
  return pieces;
}

}  // namespace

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

std::vector<std::u32string> WrapCaptions(const ScreenState& screen, int width) {
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::u32string> lines;
  for (int row = kFirstCaptionRow; row < kFirstCaptionRow + kCaptionRowCount; ++row) {
    std::u32string line;
    for (std::u32string piece : Pieces(RowText(screen, row))) {
      if (!line.empty() && line.size() + 1 + piece.size() <= room) {
        line += U' ' + piece;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      while (piece.size() > room) {
        lines.push_back(piece.substr(0, room));
        piece.erase(0, room);
      }
      line = piece;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace ripple
