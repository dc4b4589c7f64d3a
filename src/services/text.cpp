/*
 * Prints strings and integers at a 1-based cursor, either as glyphs painted on the surface or as
 * bytes written to a redirected output. The cursor moves by the same rules in both cases, so line
 * breaks fall in the same places. PrintString chooses between a quick pass for text that fits the
 * row and a byte-by-byte path that breaks lines; EndLine moves down and scrolls the window when
 * needed. A full row leaves the column one past the edge, and the break waits for the next text.
 */
#include "services/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/console.h"
#include "services/draw.h"
#include "services/font8x16.h"
#include "services/runtime_error.h"
#include "services/screen.h"

namespace ripple {

namespace {

constexpr std::uint8_t kLastColumn = 80;
constexpr unsigned char kFirstPrintable = 0x20;

// For each line of a glyph, its eight pixels as they lie in memory, each
// 1 where the glyph has ink and 0 elsewhere, leftmost (the high bit) first.
// Times a colour, that is the line painted: no byte can carry into the next.
constexpr std::array<std::uint64_t, 256> MakeInkBytes() {
  std::array<std::uint64_t, 256> ink{};
  for (unsigned line = 0; line < 256; ++line) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((line & (0x80u >> bit)) == 0) continue;
      // The leftmost pixel has the lowest address, which is the low byte of a little-endian word
      // but the high byte of a big-endian one.
      const unsigned byte = std::endian::native == std::endian::little ? bit : 7 - bit;
      ink[line] |= std::uint64_t{1} << (8 * byte);
    }
  }
  return ink;
}

constexpr std::array<std::uint64_t, 256> kInkBytes = MakeInkBytes();

// Paints the whole cell, background included as colour 0, and leaves the cursor to the caller. The
// column must be 80 or less: 81 would give x0 = 640, the start of the next pixel line.
void DrawGlyph(ScreenState& screen, const TextCursor& cursor, unsigned char code) {
  const int x0 = (cursor.column - 1) * kCellWidth;
  const int y0 = (cursor.row - 1) * kCellHeight;
  const Glyph& glyph = kFont8x16[code];
  static_assert(kCellWidth == 8, "a line of a glyph is one 64-bit word");
  for (int line = 0; line < kCellHeight; ++line) {
    std::uint8_t* pixel =
        &screen.surface[static_cast<std::size_t>((y0 + line) * kScreenWidth + x0)];
    const std::uint64_t painted = kInkBytes[glyph[line]] * cursor.text_colour;
    std::memcpy(pixel, &painted, sizeof painted);
  }
  screen.cell_text[static_cast<std::size_t>((cursor.row - 1) * kTextColumns + cursor.column - 1)] =
      code;
}

// One text row of the window is 16 pixel lines: rows 2..29 move up one row
// and row 29 is blanked. Row 30, outside the window, is left alone.
void ScrollWindow(ScreenState& screen, const TextCursor& cursor) {
  const auto line = [](int pixel_row) {
    return static_cast<std::size_t>(pixel_row) * kScreenWidth;
  };
  const int first = cursor.window_top * kCellHeight;  // pixel row of window row 2
  const int end = cursor.window_bottom * kCellHeight;
  std::memmove(&screen.surface[line(first - kCellHeight)], &screen.surface[line(first)],
               line(end - first));
  std::fill(screen.surface.begin() + static_cast<std::ptrdiff_t>(line(end - kCellHeight)),
            screen.surface.begin() + static_cast<std::ptrdiff_t>(line(end)), cursor.fill_colour);
  auto cell = [](int row) { return static_cast<std::ptrdiff_t>((row - 1) * kTextColumns); };
  std::copy(screen.cell_text.begin() + cell(cursor.window_top + 1),
            screen.cell_text.begin() + cell(cursor.window_bottom + 1),
            screen.cell_text.begin() + cell(cursor.window_top));
  std::fill(screen.cell_text.begin() + cell(cursor.window_bottom),
            screen.cell_text.begin() + cell(cursor.window_bottom + 1), 0);
}

void PutByte(TextTarget target, unsigned char code) {
  if (target.redirected != nullptr) {
    const char byte = static_cast<char>(code);
    target.redirected->Write(std::string_view(&byte, 1));
  } else {
    DrawGlyph(target.screen, target.cursor, code);
  }
  ++target.cursor.column;
}

bool AllPrintable(std::string_view text) {
  // The cast matters where char is signed: codes from 0x80 up would otherwise be negative and fail
  // the test.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= kFirstPrintable; });
}

}  // namespace

void ResetTextCursor(TextCursor& cursor) {
  cursor = TextCursor{};
}

void SetTextCursor(TextCursor& cursor, std::int16_t row, std::int16_t column) {
  // Both checks run on the 16-bit values before anything is stored: narrowed first, column 257
  // would pass as 1, and a refused position must leave the cursor as it was.
  const bool row_ok =
      (row >= cursor.window_top && row <= cursor.window_bottom) || row == cursor.last_row;
  const bool column_ok = column >= 1 && column <= cursor.width;
  if (!row_ok || !column_ok) Fail(ErrorCode::kIllegalFunctionCall);
  cursor.row = static_cast<std::uint8_t>(row);
  cursor.column = static_cast<std::uint8_t>(column);
}

void PrintString(TextTarget target, std::string_view text) {
  if (text.empty()) return;
  if (target.redirected == nullptr) RequireGraphicsMode(target.screen);
  TextCursor& cursor = target.cursor;
  // After a full row the column is 81; the min then gives a room of 0 instead of letting the
  // unsigned subtraction wrap.
  const std::size_t room = cursor.width - std::min<std::size_t>(cursor.column - 1, cursor.width);
  // Text that does not fit starts on a fresh row rather than being split: at column 71 of 80 the
  // room is 10, so eleven characters move down. At column 1 a break would gain nothing.
  if (text.size() > room && cursor.column != 1) EndLine(target);
  if (AllPrintable(text) && cursor.column - 1 + text.size() <= cursor.width) {
    // The path every caption and number takes: one pass, no position checks.
    if (target.redirected != nullptr) {
      target.redirected->Write(text);
      cursor.column = static_cast<std::uint8_t>(cursor.column + text.size());
      return;
    }
    for (const char c : text) {
      DrawGlyph(target.screen, cursor, static_cast<unsigned char>(c));
      ++cursor.column;
    }
    return;
  }
  for (const char c : text) {
    // Breaking before a character, not after one, keeps text that exactly fills the row from
    // scrolling the window early.
    if (cursor.column > kLastColumn) EndLine(target);
    PutByte(target, static_cast<unsigned char>(c));
  }
}

// The view points into the caller's buffer and has no terminating zero. The longest result, a
// sign, five digits and a space, takes seven of the eight bytes.
std::string_view FormatInteger(std::int16_t value, char (&buffer)[8]) {
  // Widened first, so that -32768 prints in full.
  const std::int32_t wide = value;
  std::int32_t magnitude = std::abs(wide);
  char digits[6];
  int count = 0;
  // Digits come out lowest first and are reversed below; testing at the end gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  buffer[length++] = wide < 0 ? '-' : ' ';
  while (count > 0) buffer[length++] = digits[--count];
  buffer[length++] = ' ';
  return std::string_view(buffer, static_cast<std::size_t>(length));
}

void PrintInteger(TextTarget target, std::int16_t value) {
  char buffer[8];
  PrintString(target, FormatInteger(value, buffer));
}

void EndLine(TextTarget target) {
  TextCursor& cursor = target.cursor;
  cursor.column = 1;
  // Redirected text never reaches the screen, so nothing there scrolls.
  const bool on_screen = target.redirected == nullptr;
  if (!on_screen) target.redirected->Write("\r\n");
  // From the last row, below the window, the cursor returns to the window's bottom row, which the
  // scroll has just blanked. The row also moves for redirected text, though no pixels do.
  if (cursor.row == cursor.last_row) {
    cursor.row = cursor.window_bottom;
    if (on_screen) ScrollWindow(target.screen, cursor);
  } else if (cursor.row == cursor.window_bottom) {
    if (on_screen) ScrollWindow(target.screen, cursor);
  } else {
    ++cursor.row;
  }
}

}  // namespace ripple
