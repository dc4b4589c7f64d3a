/*
 * Checks the 8x16 font by the geometry of its glyphs instead of comparing them with stored
 * bitmaps. A test looks a glyph up by character code, then reads it as single pixels, as a total
 * of inked pixels, or as runs of ink along an edge of the cell. The expected shapes stand in
 * constant tables beside the tests, and a scoped trace names the character whose row failed. The
 * font is only read, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

#include "services/font8x16.h"

namespace ripple {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

const Glyph& GlyphOf(std::uint8_t code) {
  return kFont8x16[code];
}

// The high bit of a row is its leftmost pixel: x = 0 shifts by 7 and x = 7 by 0, so a row of 0x80
// has ink at x = 0 only. Keep x within 0 to 7, since a larger one makes the shift count negative.
bool Ink(const Glyph& glyph, int x, int y) {
  return (glyph[y] >> (kWidth - 1 - x)) & 1;
}

int InkCount(const Glyph& glyph) {
  int count = 0;
  for (const std::uint8_t row : glyph) count += std::popcount(row);
  return count;
}

// How many separate strokes meet an edge of the cell: one for a single line,
// two for a double one, none where no line leaves.
int StrokesAlong(const std::function<bool(int)>& ink, int length) {
  int strokes = 0;
  for (int i = 0; i < length; ++i) {
    // A stroke counts at its first inked pixel, so ink at 3 and 4 is one stroke and ink at 2 and 5
    // is two. Testing i == 0 first keeps ink(-1) from being called, which would read outside the
    // glyph along a side edge.
    if (ink(i) && (i == 0 || !ink(i - 1))) ++strokes;
  }
  return strokes;
}

TEST(Font, OnlyTheBlanksAreBlank) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    // Comparing two truth values checks both directions: the three blanks must have no ink, and
    // every other code must have some.
    EXPECT_EQ(InkCount(GlyphOf(static_cast<std::uint8_t>(code))) == 0, blank)
        << "code 0x" << std::hex << code;
  }
}

TEST(Font, CapitalAndSmallADiffer) {
  EXPECT_NE(GlyphOf('A'), GlyphOf('a'));
}

TEST(Font, GuillemetsMirrorEachOther) {
  const Glyph& open = GlyphOf(0xAE);
  const Glyph& close = GlyphOf(0xAF);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_EQ(Ink(open, x, y), Ink(close, kWidth - 1 - x, y)) << "x " << x << " y " << y;
    }
  }
}

// Lines must run to the cell's edges, or frames drawn from them break up.
struct BoxPiece {
  std::uint8_t code;
  const char* shape;
  int top, bottom, left, right;
};

// The four numbers are the strokes expected at top, bottom, left and right. 0xB8, for example, has
// 0, 1, 2, 0: nothing above, a single line down and a double one to the left.
constexpr BoxPiece kBoxPieces[] = {
    {0xB3, "│", 1, 1, 0, 0}, {0xB4, "┤", 1, 1, 1, 0}, {0xB5, "╡", 1, 1, 2, 0},
    {0xB6, "╢", 2, 2, 1, 0}, {0xB7, "╖", 0, 2, 1, 0}, {0xB8, "╕", 0, 1, 2, 0},
    {0xB9, "╣", 2, 2, 2, 0}, {0xBA, "║", 2, 2, 0, 0}, {0xBB, "╗", 0, 2, 2, 0},
    {0xBC, "╝", 2, 0, 2, 0}, {0xBD, "╜", 2, 0, 1, 0}, {0xBE, "╛", 1, 0, 2, 0},
    {0xBF, "┐", 0, 1, 1, 0}, {0xC0, "└", 1, 0, 0, 1}, {0xC1, "┴", 1, 0, 1, 1},
    {0xC2, "┬", 0, 1, 1, 1}, {0xC3, "├", 1, 1, 0, 1}, {0xC4, "─", 0, 0, 1, 1},
    {0xC5, "┼", 1, 1, 1, 1}, {0xC6, "╞", 1, 1, 0, 2}, {0xC7, "╟", 2, 2, 0, 1},
    {0xC8, "╚", 2, 0, 0, 2}, {0xC9, "╔", 0, 2, 0, 2}, {0xCA, "╩", 2, 0, 2, 2},
    {0xCB, "╦", 0, 2, 2, 2}, {0xCC, "╠", 2, 2, 0, 2}, {0xCD, "═", 0, 0, 2, 2},
    {0xCE, "╬", 2, 2, 2, 2}, {0xCF, "╧", 1, 0, 2, 2}, {0xD0, "╨", 2, 0, 1, 1},
    {0xD1, "╤", 0, 1, 2, 2}, {0xD2, "╥", 0, 2, 1, 1}, {0xD3, "╙", 2, 0, 0, 1},
    {0xD4, "╘", 1, 0, 0, 2}, {0xD5, "╒", 0, 1, 0, 2}, {0xD6, "╓", 0, 2, 0, 1},
    {0xD7, "╫", 2, 2, 1, 1}, {0xD8, "╪", 1, 1, 2, 2}, {0xD9, "┘", 1, 0, 1, 0},
    {0xDA, "┌", 0, 1, 0, 1},
};

TEST(Font, BoxPiecesMeetTheEdgesTheirLinesLeaveBy) {
  for (const BoxPiece& piece : kBoxPieces) {
    SCOPED_TRACE(piece.shape);
    const Glyph& glyph = GlyphOf(piece.code);
    // The top and bottom edges are rows 0 and 15, walked across 8 columns; the sides are columns 0
    // and 7, walked down 16 rows.
    EXPECT_EQ(StrokesAlong([&](int x) { return Ink(glyph, x, 0); }, kWidth), piece.top);
    EXPECT_EQ(StrokesAlong([&](int x) { return Ink(glyph, x, kHeight - 1); }, kWidth),
              piece.bottom);
    EXPECT_EQ(StrokesAlong([&](int y) { return Ink(glyph, 0, y); }, kHeight), piece.left);
    EXPECT_EQ(StrokesAlong([&](int y) { return Ink(glyph, kWidth - 1, y); }, kHeight), piece.right);
  }
}

struct Block {
  std::uint8_t code;
  const char* shape;
  std::function<bool(int x, int y)> covers;
};

TEST(Font, BlocksFillExactlyTheirPart) {
  const Block blocks[] = {
      {0xDB, "█", [](int, int) { return true; }},
      {0xDC, "▄", [](int, int y) { return y >= kHeight / 2; }},
      {0xDD, "▌", [](int x, int) { return x < kWidth / 2; }},
      {0xDE, "▐", [](int x, int) { return x >= kWidth / 2; }},
      {0xDF, "▀", [](int, int y) { return y < kHeight / 2; }},
  };
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.shape);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Equality at each pixel makes stray ink outside the block fail as well as a hole inside
        // it.
        EXPECT_EQ(Ink(GlyphOf(block.code), x, y), block.covers(x, y)) << "x " << x << " y " << y;
      }
    }
  }
}

TEST(Font, ShadesCoverAQuarterAHalfAndThreeQuarters) {
  // The cell has 128 pixels, so the shades need 32, 64 and 96 inked ones. Only the number is
  // checked, not the pattern.
  constexpr int kCell = kWidth * kHeight;
  EXPECT_EQ(InkCount(GlyphOf(0xB0)), kCell / 4);
  EXPECT_EQ(InkCount(GlyphOf(0xB1)), kCell / 2);
  EXPECT_EQ(InkCount(GlyphOf(0xB2)), kCell * 3 / 4);
}

// The captions are French: each accented small letter must be its own base
// letter with a mark added clear of it, above or (the cedilla) below, and an
// acute must rise to the right where a grave rises to the left.
enum class Mark { kAbove, kAcute, kGrave, kBelow };

struct Accented {
  std::uint8_t code;
  const char* letter;
  char base;
  Mark mark;
};

constexpr Accented kAccented[] = {
    {0x82, "é", 'e', Mark::kAcute}, {0x8A, "è", 'e', Mark::kGrave}, {0x88, "ê", 'e', Mark::kAbove},
    {0x89, "ë", 'e', Mark::kAbove}, {0x85, "à", 'a', Mark::kGrave}, {0x83, "â", 'a', Mark::kAbove},
    {0x93, "ô", 'o', Mark::kAbove}, {0x97, "ù", 'u', Mark::kGrave}, {0x96, "û", 'u', Mark::kAbove},
    {0x81, "ü", 'u', Mark::kAbove}, {0x87, "ç", 'c', Mark::kBelow},
};

TEST(Font, AccentedLettersAreTheirBaseWithAMark) {
  for (const Accented& letter : kAccented) {
    SCOPED_TRACE(letter.letter);
    const Glyph& glyph = GlyphOf(letter.code);
    const Glyph& base = GlyphOf(static_cast<std::uint8_t>(letter.base));
    // Both limits start outside the cell so that the first inked row replaces them. Rows are
    // visited downwards, which leaves the last inked one in base_bottom.
    int base_top = kHeight;
    int base_bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
      if (base[y] == 0) continue;
      base_top = std::min(base_top, y);
      base_bottom = y;
    }
    int mark_top = -1;
    int mark_bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
      EXPECT_EQ(glyph[y] & base[y], base[y]) << "base pixels missing in row " << y;
      // Whatever ink the base lacks belongs to the mark: a glyph row 0x3C over a base row 0x00 is
      // all mark, while identical rows add nothing.
      if ((glyph[y] & ~base[y]) == 0) continue;
      if (mark_top < 0) mark_top = y;
      mark_bottom = y;
      const bool clear = letter.mark == Mark::kBelow ? y > base_bottom : y < base_top;
      EXPECT_TRUE(clear) << "mark touches the letter in row " << y;
    }
    // This must stop the test, because a mark_top still at -1 would be used as an index just
    // below.
    ASSERT_GE(mark_top, 0) << "no mark";
    // The x of the leftmost ink in the mark's top and bottom rows.
    const int top_x = std::countl_zero(glyph[mark_top]);
    // Counting leading zeros in an 8-bit row gives the x of its first ink: 0x0C gives 4 and 0x30
    // gives 2. A mark with those as top and bottom rows passes as an acute, since 4 > 2.
    const int bottom_x = std::countl_zero(glyph[mark_bottom]);
    if (letter.mark == Mark::kAcute) {
      EXPECT_GT(top_x, bottom_x) << "an acute rises to the right";
    } else if (letter.mark == Mark::kGrave) {
      EXPECT_LT(top_x, bottom_x) << "a grave rises to the left";
    }
  }
}

}  // namespace
}  // namespace ripple
