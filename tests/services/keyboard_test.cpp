/*
 * Drives PollKey from its two sources, the platform's key buffer and a redirected byte input, and
 * checks the string each poll returns. Keyboard tests push key pairs into the fake platform's
 * buffer and then poll, so the pushes must come first. An empty string means that no key was
 * delivered, while the end of input arrives as an exception.
 */
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"

namespace ripple::testing {
namespace {

class Poll : public ::testing::Test {
 protected:
  // Push reports a full buffer by returning false. The assertion then leaves only this helper, and
  // the calling test carries on.
  void Type(std::vector<KeyPair> keys) {
    for (const KeyPair& key : keys) ASSERT_TRUE(platform.buffer().Push(key));
  }
  ByteString Next() { return PollKey(platform, nullptr); }

  FakePlatform platform;
};

// Builds the two-byte form of a key without a character: a zero byte, then the scan code.
ByteString Extended(std::uint8_t scan_code) {
  return ByteString{'\0', static_cast<char>(scan_code)};
}

TEST_F(Poll, EmptyBufferGivesTheEmptyString) {
  EXPECT_EQ(StringLength(Next()), 0);
}

TEST_F(Poll, KeysBecomeKeyStrings) {
  struct Case {
    KeyPair key;
    ByteString expected;
  };
  const Case cases[] = {
      {Char('a'), "a"},
      {kEsc, "\x1B"},
      {Char('\x03'), "\x03"},              // Ctrl+C is an ordinary character
      {Scan(0x48), Extended(0x48)},        // Up
      {Scan(0x48, 0xE0), Extended(0x48)},  // Up on the separate cursor block
      {Scan(0x4B, 0xF0), Extended(0x4B)},
      {Scan(0x3B), Extended(0x3B)},   // F1
      {Scan(0x1E), Extended(0x1E)},   // Alt+A
      {Scan(0x73), Extended(0x73)},   // Ctrl+Left
      {Scan(0x03), Extended(0x03)},   // Ctrl+2
      {Scan(0x8C), Extended(0x8C)},   // Alt+F12
      {Scan(0x84), Extended(0x84)},   // Ctrl+PgUp
      {KeyPair{0x82, 0x12}, "\x82"},  // é
      {KeyPair{'A', 0x1E}, "A"},
  };
  for (const Case& c : cases) {
    Type({c.key});
    EXPECT_EQ(Next(), c.expected) << int(c.key.character) << "/" << int(c.key.scan_code);
    // One poll must use up the whole key, leaving nothing behind for the next case.
    EXPECT_TRUE(platform.buffer().Empty());
  }
}

TEST_F(Poll, ExactlyTheTableOfScanCodesIsAccepted) {
  std::vector<int> accepted;
  for (int code = 1; code < 256; ++code) {
    if (IsAcceptedScanCode(static_cast<std::uint8_t>(code))) accepted.push_back(code);
  }
  // Both lists must be in ascending order, as the vectors are compared element by element.
  std::vector<int> expected = {0x03, 0x0F};
  for (int c = 0x10; c <= 0x19; ++c) expected.push_back(c);
  for (int c = 0x1E; c <= 0x26; ++c) expected.push_back(c);
  for (int c = 0x2C; c <= 0x32; ++c) expected.push_back(c);
  for (int c = 0x3B; c <= 0x44; ++c) expected.push_back(c);
  for (int c : {0x47, 0x48, 0x49, 0x4B, 0x4D}) expected.push_back(c);
  for (int c = 0x4F; c <= 0x8C; ++c) expected.push_back(c);
  EXPECT_EQ(accepted, expected);
}

TEST_F(Poll, UnacceptedKeysWithoutCharacterAreDroppedOneAtATime) {
  for (const KeyPair dropped : {Scan(0x1C), Scan(0x0E), Scan(0x8D), Scan(0x97), Scan(0x4C),
                                KeyPair{0xFD, 0x00}, KeyPair{0xFD, 0x1E}}) {
    Type({dropped, Char('A')});
    // A dropped key uses up its poll, which returns empty although 'A' is waiting; the next poll
    // delivers it.
    EXPECT_EQ(Next(), "") << int(dropped.scan_code);
    EXPECT_EQ(Next(), "A");
  }
}

TEST_F(Poll, BreakKeyIsDroppedAndTheSamePollLooksAgain) {
  Type({kBreak, Char('A')});
  // Unlike the dropped keys above, a break does not cost a poll: the same call goes on to 'A'.
  EXPECT_EQ(Next(), "A");
  Type({kBreak, kBreak});
  EXPECT_EQ(Next(), "");
  EXPECT_TRUE(platform.buffer().Empty());
}

TEST_F(Poll, KeysComeInTheOrderTyped) {
  Type({Char('x'), Char('y'), Scan(0x50)});
  EXPECT_EQ(Next(), "x");
  EXPECT_EQ(Next(), "y");
  EXPECT_EQ(Next(), Extended(0x50));
  EXPECT_EQ(Next(), "");
}

TEST(KeyBuffer, HoldsSixteenKeysAndLosesTheSeventeenth) {
  KeyBuffer buffer;
  for (int k = 0; k < 16; ++k) EXPECT_TRUE(buffer.Push(Char(static_cast<char>('a' + k))));
  EXPECT_FALSE(buffer.Push(Char('z')));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(buffer.Pop(), Char(static_cast<char>('a' + k)));
  EXPECT_TRUE(buffer.Empty());
  // The ring keeps its order across the wrap.
  for (int round = 0; round < 40; ++round) {
    // Two keys a round for 40 rounds make 80 pushes, enough to pass the end of a 16-key ring
    // several times.
    buffer.Push(Char('1'));
    buffer.Push(Char('2'));
    EXPECT_EQ(buffer.Pop(), Char('1'));
    EXPECT_EQ(buffer.Pop(), Char('2'));
  }
}

TEST(RedirectedInput, EachPollReadsOneByteAndTheEndIsTheEndOfInput) {
  FakePlatform platform;
  platform.buffer().Push(Char('q'));  // the keyboard is not looked at
  // The explicit length of 3 keeps the zero byte and what follows it; without it the string would
  // end after "A".
  BytesInput input(std::string("A\0\xE0", 3));
  EXPECT_EQ(PollKey(platform, &input), "A");
  EXPECT_EQ(PollKey(platform, &input), ByteString(1, '\0'));
  EXPECT_EQ(PollKey(platform, &input), "\xE0");
  EXPECT_THROW(PollKey(platform, &input), EndOfInput);
  // The 'q' is still in the buffer, so no poll took it, not even the one that met the end.
  EXPECT_EQ(platform.buffer().Size(), 1u);
}

TEST(KeySource, AnEndedSourceEndsTheInputAtTheNextPoll) {
  FakePlatform platform;
  platform.WaitForKey();  // nothing scripted: the source has ended
  EXPECT_THROW(PollKey(platform, nullptr), EndOfInput);
}

}  // namespace
}  // namespace ripple::testing
