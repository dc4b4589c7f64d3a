#include "services/code_page_437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

namespace ripple {
namespace {

struct Point {
  std::uint8_t code;
  char32_t character;
};

// Points where a near miss is easy: Latin-1 instead of the PC layout, Greek
// mu for the micro sign, the two middle dots, and the pictures of the
// control range.
constexpr Point kTellingPoints[] = {
    {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7E, U'~'},
    {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'}, {0x85, U'à'}, {0x87, U'ç'}, {0x88, U'ê'},
    {0x8A, U'è'}, {0x90, U'É'}, {0x9C, U'£'}, {0x9E, U'₧'}, {0xAE, U'«'}, {0xAF, U'»'},
    {0xB0, U'░'}, {0xBB, U'╗'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xE0, U'α'}, {0xE1, U'ß'},
    {0xE3, U'π'}, {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
};

TEST(CodePage437, TellingPointsBothWays) {
  for (const Point& point : kTellingPoints) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int{point.code});
    EXPECT_EQ(Cp437ToUnicode(point.code), point.character);
    EXPECT_EQ(UnicodeToCp437(point.character), point.code);
  }
}

// The card draws code 0 blank, exactly like a space.
TEST(CodePage437, ZeroShowsAsSpace) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
}

TEST(CodePage437, EveryVisibleCodeComesBackFromItsCharacter) {
  std::set<char32_t> seen;
  for (int code = 0x01; code <= 0xFF; ++code) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(UnicodeToCp437(character), code) << "code 0x" << std::hex << code;
    seen.insert(character);
  }
  EXPECT_EQ(seen.size(), 255u) << "two codes show the same character";
}

// Every code is drawn, so none may stand for a C0 or C1 control or DEL.
TEST(CodePage437, NoCodeShowsAControlCharacter) {
  for (int code = 0; code <= 0xFF; ++code) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character <= 0x9F))
        << "code 0x" << std::hex << code << " gives U+" << static_cast<std::uint32_t>(character);
  }
}

// Return, Escape, Backspace and the rest arrive as their control codes.
TEST(CodePage437, TypedControlCharactersAreTheirOwnCode) {
  for (char32_t control = 0; control < 0x20; ++control) {
    EXPECT_EQ(UnicodeToCp437(control), static_cast<std::uint8_t>(control))
        << "U+" << static_cast<std::uint32_t>(control);
  }
  EXPECT_EQ(UnicodeToCp437(U'\x7F'), 0x7F);
}

// French text the code page cannot show, Greek mu (only the micro sign is
// there), a C1 control, and values that are not characters at all.
TEST(CodePage437, UnshowableCharactersHaveNoCode) {
  constexpr char32_t kUnshowable[] = {U'À',      U'È',          U'Ê',      U'œ',    U'Œ',
                                      U'€',      U'—',          U'\u03BC', U'\x80', U'¤',
                                      U'\uFFFD', U'\U0010FFFF', 0x110000};
  for (const char32_t character : kUnshowable) {
    EXPECT_EQ(UnicodeToCp437(character), std::nullopt)
        << "U+" << std::hex << static_cast<std::uint32_t>(character);
  }
}

}  // namespace
}  // namespace ripple
