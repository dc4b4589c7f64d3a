// Renders a terminal's screen, as `tmux capture-pane -N -e -p` gives it (text
// with its colour sequences), into a PNG picture: one 8x16 cell a
// character, the characters in the program's own code page 437 font and
// the block elements that pictures in a terminal are made of drawn as the
// shapes they stand for. docs/terminal.png is made with it from a real
// terminal:
//
//   tmux new-session -d -s shot -x 100 -y 40 'COLORTERM=truecolor ripple --display=terminal'
//   tmux send-keys -t shot a a a a     # image 4; wait until it is drawn
//   tmux capture-pane -N -e -p -t shot | terminal_shot 100x40 docs/terminal.png
//
//   terminal_shot COLUMNSxROWS OUT.png < capture

#include <png.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/utf8.h"
#include "services/code_page_437.h"
#include "services/font8x16.h"

namespace {

// A glyph is 16 bytes, one for each pixel row, and a byte's 8 bits are that row's pixels, so
// Render can index the font straight from a cell's x and y.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// A dark terminal's defaults.
constexpr Colour kDefaultInk{229, 229, 229};
constexpr Colour kDefaultPaper{0, 0, 0};

// The defaults matter: ReadScreen fills the whole grid with such cells first, so any position the
// capture never reaches, after a short line or a missing row, comes out as blank default paper.
struct Cell {
  char32_t character = U' ';
  Colour ink = kDefaultInk;
  Colour paper = kDefaultPaper;
};

// The xterm 256-colour palette.
Colour Indexed(int index) {
  static constexpr std::array<Colour, 16> kBasic = {{{0, 0, 0},
                                                     {205, 0, 0},
                                                     {0, 205, 0},
                                                     {205, 205, 0},
                                                     {0, 0, 238},
                                                     {205, 0, 205},
                                                     {0, 205, 205},
                                                     {229, 229, 229},
                                                     {127, 127, 127},
                                                     {255, 0, 0},
                                                     {0, 255, 0},
                                                     {255, 255, 0},
                                                     {92, 92, 255},
                                                     {255, 0, 255},
                                                     {0, 255, 255},
                                                     {255, 255, 255}}};
  // Expects 0 to 255. ApplySgr keeps to that by masking the number of an extended colour and by
  // passing offsets below 16 for the basic and bright codes.
  if (index < 16) return kBasic[static_cast<std::size_t>(index)];
  if (index < 232) {
    static constexpr std::uint8_t kLevels[] = {0, 95, 135, 175, 215, 255};
    // The cube's 216 entries count blue fastest, then green, then red. Index 110 gives cube 94:
    // red 94 / 36 = 2, green 15 % 6 = 3, blue 94 % 6 = 4, which is the colour 135, 175, 215.
    const int cube = index - 16;
    return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
  }
  // The 24 greys run from 8 at index 232 to 238 at index 255, so the value always fits a byte.
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

// The colours in force while the capture is read. Reverse is a flag of its own rather than a swap
// of the two colours, so a colour set while it is on still goes to the right member and code 27
// can undo it.
struct Pen {
  Colour ink = kDefaultInk;
  Colour paper = kDefaultPaper;
  bool reverse = false;
};

// Applies the parameters of one colour sequence, the text between "ESC [" and "m", to the pen.
// Codes it doesn't handle, such as 1 for bold, leave the pen as it was.
void ApplySgr(std::string_view parameters, Pen& pen) {
  std::vector<int> values;
  std::size_t at = 0;
  // The comparison includes the end of the text so that an empty list still yields one value, 0,
  // and "ESC [m" resets the pen as "ESC [0m" does. After the last value, at is one past the size
  // and the loop stops.
  while (at <= parameters.size()) {
    std::size_t end = parameters.find(';', at);
    if (end == std::string_view::npos) end = parameters.size();
    // An empty parameter has no digits to read and keeps this 0.
    int value = 0;
    std::from_chars(parameters.data() + at, parameters.data() + end, value);
    values.push_back(value);
    at = end + 1;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int v = values[k];
    if (v == 0) {
      pen = Pen{};
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v == 39) {
      pen.ink = kDefaultInk;
    } else if (v == 49) {
      pen.paper = kDefaultPaper;
    } else if (v >= 30 && v <= 37) {
      pen.ink = Indexed(v - 30);
    } else if (v >= 40 && v <= 47) {
      pen.paper = Indexed(v - 40);
    } else if (v >= 90 && v <= 97) {
      pen.ink = Indexed(v - 90 + 8);
    } else if (v >= 100 && v <= 107) {
      pen.paper = Indexed(v - 100 + 8);
    } else if ((v == 38 || v == 48) && k + 1 < values.size()) {
      Colour colour;
      // Extended colours take further values: 5 and an index, or 2 and red, green, blue. Moving k
      // past them keeps them from being read as codes themselves; in "38;5;7" the 7 would
      // otherwise switch reverse on.
      if (values[k + 1] == 5 && k + 2 < values.size()) {
        colour = Indexed(values[k + 2] & 0xFF);
        k += 2;
      } else if (values[k + 1] == 2 && k + 4 < values.size()) {
        colour = {static_cast<std::uint8_t>(values[k + 2]),
                  static_cast<std::uint8_t>(values[k + 3]),
                  static_cast<std::uint8_t>(values[k + 4])};
        k += 4;
      }
      (v == 38 ? pen.ink : pen.paper) = colour;
    }
  }
}

// Plays the capture into a grid of exactly rows by columns cells. The pen lives outside the line
// handling, so colours carry over from one line to the next until a sequence changes them. Lines
// beyond the last row are not read.
std::vector<std::vector<Cell>> ReadScreen(std::string_view text, int columns, int rows) {
  std::vector<std::vector<Cell>> screen(static_cast<std::size_t>(rows),
                                        std::vector<Cell>(static_cast<std::size_t>(columns)));
  Pen pen;
  int row = 0;
  int column = 0;
  std::size_t at = 0;
  while (at < text.size() && row < rows) {
    if (text[at] == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
      // Skips to the sequence's final byte, from 0x40 to 0x7E. Sequences that end in anything but
      // "m" are dropped whole. If the text ends first, at lands past its size and the outer loop
      // finishes.
      std::size_t end = at + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(at + 2, end - at - 2), pen);
      at = end + 1;
      continue;
    }
    if (text[at] == '\n') {
      ++row;
      column = 0;
      ++at;
      continue;
    }
    const ripple::Utf8Character decoded = ripple::DecodeUtf8Character(text.substr(at));
    at += decoded.length;
    // Characters beyond the right edge are decoded and counted but not stored, so a line that is
    // too long neither wraps nor disturbs the next row.
    if (column < columns) {
      Cell& cell = screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      cell.character = decoded.code_point.value_or(U'?');
      // Reverse is resolved here, as the cell is written, so Render needs only plain ink and
      // paper.
      cell.ink = pen.reverse ? pen.paper : pen.ink;
      cell.paper = pen.reverse ? pen.ink : pen.paper;
    }
    ++column;
  }
  return screen;
}

// How much of the pixel (x, y) of a cell a block element covers, 0 to 4
// quarters; nothing for any other character.
std::optional<int> BlockCover(char32_t c, int x, int y) {
  if (c < 0x2580 || c > 0x259F) return std::nullopt;
  const bool left = x < kCellWidth / 2;
  const bool top = y < kCellHeight / 2;
  // An eighth of the height is 2 pixel rows: U+2583 is three eighths, so y >= 16 - 6 = 10 fills
  // the bottom six rows. An eighth of the width is a single pixel column.
  const auto lower_eighths = [y](int n) { return y >= kCellHeight - n * kCellHeight / 8; };
  const auto left_eighths = [x](int n) { return x < n * kCellWidth / 8; };
  const auto quadrants = [&](bool ul, bool ur, bool ll, bool lr) {
    return (top ? (left ? ul : ur) : (left ? ll : lr)) ? 4 : 0;
  };
  switch (c) {
    case 0x2580:
      return top ? 4 : 0;
    case 0x2588:
      return 4;
    case 0x2590:
      return left ? 0 : 4;
    case 0x2591:
      return 1;
    case 0x2592:
      return 2;
    case 0x2593:
      return 3;
    case 0x2594:
      return y < kCellHeight / 8 ? 4 : 0;
    case 0x2595:
      return x >= kCellWidth - kCellWidth / 8 ? 4 : 0;
    case 0x2596:
      return quadrants(false, false, true, false);
    case 0x2597:
      return quadrants(false, false, false, true);
    case 0x2598:
      return quadrants(true, false, false, false);
    case 0x2599:
      return quadrants(true, false, true, true);
    case 0x259A:
      return quadrants(true, false, false, true);
    case 0x259B:
      return quadrants(true, true, true, false);
    case 0x259C:
      return quadrants(true, true, false, true);
    case 0x259D:
      return quadrants(false, true, false, false);
    case 0x259E:
      return quadrants(false, true, true, false);
    case 0x259F:
      return quadrants(false, true, true, true);
    default:
      break;
  }
  // Only the two runs of eighths are left after the switch. The lower blocks grow with the code,
  // U+2581 being one eighth, while the left blocks shrink: U+2589 is seven eighths and U+258F one.
  if (c <= 0x2587) return lower_eighths(static_cast<int>(c - 0x2580)) ? 4 : 0;
  return left_eighths(static_cast<int>(0x2590 - c)) ? 4 : 0;  // U+2589..U+258F
}

// Blends in whole quarters, with 2 added to round to nearest. 0 gives the paper and 4 the ink
// exactly; ink 229 on paper 0 at one quarter gives 231 / 4 = 57.
std::uint8_t Mix(std::uint8_t ink, std::uint8_t paper, int quarters) {
  return static_cast<std::uint8_t>((ink * quarters + paper * (4 - quarters) + 2) / 4);
}

// Returns the picture as RGB bytes, row by row with no padding, as main hands it to libpng. Each
// row of the screen must hold at least columns cells.
std::vector<std::uint8_t> Render(const std::vector<std::vector<Cell>>& screen, int columns) {
  const int width = columns * kCellWidth;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * screen.size() * kCellHeight * 3);
  for (std::size_t row = 0; row < screen.size(); ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen[row][static_cast<std::size_t>(column)];
      const auto code = ripple::UnicodeToCp437(cell.character);
      // A character that code page 437 lacks is drawn as a question mark, unless it is a block
      // element, whose shape from BlockCover takes precedence over the glyph below.
      const ripple::Glyph& glyph = ripple::kFont8x16[code.value_or('?')];
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          int quarters =
              BlockCover(cell.character, x, y)
                  .value_or((glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0 ? 4 : 0);
          // A space is paper alone, whatever the font's glyph for it holds.
          if (cell.character == U' ') quarters = 0;
          const std::size_t at = ((row * kCellHeight + static_cast<std::size_t>(y)) * width +
                                  column * kCellWidth + x) *
                                 3;
          rgb[at] = Mix(cell.ink.red, cell.paper.red, quarters);
          rgb[at + 1] = Mix(cell.ink.green, cell.paper.green, quarters);
          rgb[at + 2] = Mix(cell.ink.blue, cell.paper.blue, quarters);
        }
      }
    }
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 0;
  int rows = 0;
  // With the wrong number of arguments size is empty, so no 'x' is found and the one test below
  // also covers that case.
  const std::string_view size = argc == 3 ? argv[1] : "";
  const std::size_t x = size.find('x');
  if (x == std::string_view::npos ||
      std::from_chars(size.data(), size.data() + x, columns).ec != std::errc() ||
      std::from_chars(size.data() + x + 1, size.data() + size.size(), rows).ec != std::errc() ||
      columns < 1 || rows < 1 || columns > 1000 || rows > 1000) {
    std::cerr << "usage: terminal_shot COLUMNSxROWS OUT.png < capture\n";
    return 2;
  }
  // Standard input is read to its end before parsing, so no sequence or UTF-8 character can be
  // split between two reads.
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  const std::vector<std::uint8_t> rgb = Render(ReadScreen(text, columns, rows), columns);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(columns * kCellWidth);
  image.height = static_cast<png_uint_32>(rows * kCellHeight);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows follow each other without gaps.
  if (png_image_write_to_file(&image, argv[2], 0, rgb.data(), 0, nullptr) == 0) {
    std::cerr << "terminal_shot: " << argv[2] << ": " << image.message << '\n';
    return 1;
  }
  return 0;
}
