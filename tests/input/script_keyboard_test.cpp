/*
 * Drives a scripted keyboard by hand, standing in for a program that draws columns and waits for
 * keys. Tokens are taken in script order: a wait releases a plain token, and a drawn column
 * releases an @ token set for it. Each test then empties the key buffer to see what was typed.
 */
#include "input/script_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ripple {
namespace {

// Reading removes the keys, so a second call shows just what was typed since the first.
std::vector<std::uint8_t> Characters(ScriptKeyboard& script) {
  std::vector<std::uint8_t> typed;
  while (script.keys().KeyAvailable()) typed.push_back(script.keys().ReadKey().character);
  return typed;
}

TEST(ScriptKeyboard, TypesAPlainTokenAtEachWaitAndEndsAtTheEndOfTheScript) {
  ScriptKeyboard keyboard(std::string("A b"));
  EXPECT_FALSE(keyboard.keys().KeyAvailable());
  keyboard.ColumnDrawn(0);  // a plain token waits for a wait
  EXPECT_FALSE(keyboard.keys().KeyAvailable());
  keyboard.keys().WaitForKey();
  EXPECT_EQ(Characters(keyboard), (std::vector<std::uint8_t>{'A'}));
  keyboard.keys().WaitForKey();
  EXPECT_EQ(Characters(keyboard), (std::vector<std::uint8_t>{'b'}));
  // Typing the last token doesn't end the input; that takes a further wait with no token left.
  EXPECT_FALSE(keyboard.keys().InputEnded());
  keyboard.keys().WaitForKey();
  EXPECT_TRUE(keyboard.keys().InputEnded());
  EXPECT_FALSE(keyboard.keys().KeyAvailable());
  EXPECT_EQ(keyboard.tokens_typed(), 2u);
}

TEST(ScriptKeyboard, TypesAnAtTokenTogetherAfterItsColumnAndEndsAtAWaitBeforeIt) {
  ScriptKeyboard keyboard(std::string("@5:x,y A"));
  keyboard.ColumnDrawn(4);
  EXPECT_FALSE(keyboard.keys().KeyAvailable());
  keyboard.ColumnDrawn(5);
  EXPECT_EQ(Characters(keyboard), (std::vector<std::uint8_t>{'x', 'y'}));
  keyboard.keys().WaitForKey();
  EXPECT_EQ(Characters(keyboard), (std::vector<std::uint8_t>{'A'}));

  // A wait while an @ token is next: nothing more is typed at a wait.
  ScriptKeyboard waiting(std::string("@5:x A"));
  waiting.keys().WaitForKey();
  EXPECT_TRUE(waiting.keys().InputEnded());
  EXPECT_EQ(waiting.tokens_typed(), 0u);
}

// The counts are 2^64-1 and 2^32, the second of which would wrap to zero in 32 bits. In the second
// script both tokens fall on column 5, so x takes all 16 places and no y gets in.
TEST(ScriptKeyboard, DropsTheRepetitionsOfAnAtTokenOnceTheBufferIsFull) {
  // Sixteen keys fill the buffer; the rest are lost, however many.
  for (const char* script : {"@5:x*18446744073709551615 A", "@5:x*4294967296 @5:y*99 A"}) {
    SCOPED_TRACE(script);
    ScriptKeyboard keyboard{std::string(script)};
    keyboard.ColumnDrawn(5);
    EXPECT_EQ(Characters(keyboard), std::vector<std::uint8_t>(16, 'x'));
    keyboard.keys().WaitForKey();
    EXPECT_EQ(Characters(keyboard), (std::vector<std::uint8_t>{'A'}));
  }
}

}  // namespace
}  // namespace ripple
