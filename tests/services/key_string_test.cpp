/*
 * Checks that UpperCase changes only the bytes a to z, and that CharString turns a code from 0 to
 * 255 into a one-byte string and throws for others. The first test builds its inputs with
 * CharString, so it depends on the second one's subject.
 */
#include "services/key_string.h"

#include <gtest/gtest.h>

#include "services/runtime_error.h"

namespace ripple {
namespace {

TEST(UpperCase, TurnsOnlyTheLettersAToZ) {
  const std::pair<ByteString, ByteString> cases[] = {
      {"a", "A"},
      {"A", "A"},
      {"z", "Z"},
      {"`{@[", "`{@["},
      {"\x82\xE1", "\x82\xE1"},                        // letters above 0x7F stay
      {ByteString{'\0', 's'}, ByteString{'\0', 'S'}},  // Ctrl+Left's scan code 0x73
      {"", ""},
      {"\x01", "\x01"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UpperCase(in), out) << in;
  // No other byte upper-cases to "A".
  for (int code = 0; code < 256; ++code) {
    if (code == 'a' || code == 'A') continue;
    EXPECT_NE(UpperCase(CharString(static_cast<std::int16_t>(code))), "A") << code;
  }
}

TEST(CharString, AcceptsCodes0To255Only) {
  // The count-and-byte constructor is needed because a literal would end at the zero byte and
  // compare as empty.
  EXPECT_EQ(CharString(0), ByteString(1, '\0'));
  EXPECT_EQ(StringLength(CharString(0)), 1);
  EXPECT_EQ(CharString(27), "\x1B");
  EXPECT_EQ(CharString(255), "\xFF");
  for (const std::int16_t code : {-1, 256, -32768, 32767}) {
    try {
      CharString(code);
      // Reached only if CharString returned without throwing.
      ADD_FAILURE() << code;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIllegalFunctionCall);
    }
  }
}

}  // namespace
}  // namespace ripple
