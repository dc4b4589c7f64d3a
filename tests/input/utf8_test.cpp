/*
 * Checks UTF-8 decoding at two levels, one character at a time and whole strings, and encoding by
 * a round trip through the decoder. The single-character result carries a code point, a length and
 * an incomplete mark, while the string decoder gives U+FFFD for each malformed byte.
 */
#include "input/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ripple {
namespace {

// The one decoder serves the terminal, which waits for the rest of a
// character and drops what cannot belong, and typed text, which replaces
// each bad byte with U+FFFD.
TEST(DecodeUtf8Character, TakesWholeSequencesAndSaysHowMuchOfABadOneToDrop) {
  // Without a code point, length is the number of bytes to drop, unless incomplete says that more
  // bytes could still finish the character.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<char32_t> code_point;
    std::size_t length;
    bool incomplete;
  };
  // C0 can't start a character, so it is dropped alone. E0 80 AF has the shape of a three-byte
  // sequence and only its value is wrong, so all three bytes go together.
  const Case cases[] = {
      {"ASCII", "a", U'a', 1, false},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2, false},
      {"three bytes", "\xE2\x96\x91", U'\u2591', 3, false},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, false},
      {"cut off", "\xE2\x96", std::nullopt, 2, true},
      {"a byte that cannot start one", "\x80!", std::nullopt, 1, false},
      {"a byte that cannot continue it", "\xE2!", std::nullopt, 1, false},
      {"overlong", "\xC0\xAF", std::nullopt, 1, false},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt, 3, false},
      {"surrogate", "\xED\xA0\x80", std::nullopt, 3, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Character decoded = DecodeUtf8Character(c.bytes);
    EXPECT_EQ(decoded.code_point, c.code_point);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.incomplete, c.incomplete);
  }
}

TEST(DecodeUtf8, ReplacesEachBadByteAndGoesOn) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9z"), (std::vector<char32_t>{U'a', U'\u00E9', U'z'}));
  // The '!' shows that E2 wanted another byte, but it is kept as a character of its own.
  EXPECT_EQ(DecodeUtf8("\xE2\x96!"), (std::vector<char32_t>{0xFFFD, 0xFFFD, U'!'}));
  // The same two bytes count as incomplete for the single decoder; here the string is over, so
  // each is replaced.
  EXPECT_EQ(DecodeUtf8("\xE2\x96"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

TEST(EncodeUtf8, GivesBackWhatDecodingTakes) {
  // The values sit on both sides of each change of length: 7F and 80, 7FF and 800, FFFD and 10000,
  // up to the last code point, 10FFFF.
  for (const char32_t c : {U'\0', U'a', U'\u007F', U'\u0080', U'\u00E9', U'\u07FF', U'\u0800',
                           U'\u2591', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    const std::string bytes = EncodeUtf8(c);
    const Utf8Character decoded = DecodeUtf8Character(bytes);
    EXPECT_EQ(decoded.code_point, c) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(decoded.length, bytes.size()) << static_cast<std::uint32_t>(c);
  }
}

TEST(DecodeUtf8, ReadsEveryLengthAndReplacesWhatIsMalformed) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::vector<char32_t>{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<char32_t>{0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // overlong '/'
  // One U+FFFD per byte, though the single decoder reports this surrogate as one bad sequence of
  // length 3.
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::vector<char32_t>{0xFFFD, 0xFFFD, 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), (std::vector<char32_t>{0xFFFD, U'(', 0xFFFD}));
}

}  // namespace
}  // namespace ripple
