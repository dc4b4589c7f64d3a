// The bytes a terminal sends for key presses, decoded into the pairs of a
// US PC keyboard.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ripple {
namespace {

// Taken from the decoder, so the tests that add kWait to a time follow a change of the wait. The
// cases run through Decode need it longer than the millisecond between two reads.
constexpr std::int64_t kWait = TerminalKeyDecoder::kLoneEscapeWaitMs;

// The pairs of every key decoded so far, as the keyboard types them.
std::vector<KeyPair> TakePairs(TerminalKeyDecoder& decoder) {
  // Taking a key removes it from the decoder, so a second call gives only what was settled since
  // the first. An ESC still held back is not a key yet and stays in the decoder.
  std::vector<KeyPair> keys;
  while (auto key = decoder.NextKey()) {
    for (const KeyPair& pair : PairsTypedBy(*key)) keys.push_back(pair);
  }
  return keys;
}

// The reads arrive one millisecond apart; then the line stays quiet long
// enough for whatever is held back to be settled.
std::vector<KeyPair> Decode(const std::vector<std::string>& reads) {
  TerminalKeyDecoder decoder;
  std::int64_t now_ms = 1000;
  for (const std::string& bytes : reads) {
    // Expire runs before every Feed, as time passes before the bytes come; one millisecond must
    // not settle a sequence that the next read completes.
    decoder.Expire(now_ms);
    decoder.Feed(bytes, now_ms);
    ++now_ms;
  }
  // With two reads, at 1000 and 1001, this is 1002 + kWait, past the deadline of the last byte.
  decoder.Expire(now_ms + kWait);
  return TakePairs(decoder);
}

std::string Show(const std::vector<KeyPair>& keys) {
  std::ostringstream text;
  for (const KeyPair& key : keys) {
    // The casts print both halves as numbers, so kUp reads (224, 72) and control characters stay
    // legible.
    text << "(" << int{key.character} << ", " << int{key.scan_code} << ")";
  }
  return keys.empty() ? "nothing" : text.str();
}

// Each string in `reads` is fed on its own, so where a sequence is cut is part of the case. Empty
// `keys` means that nothing may be typed.
struct Case {
  const char* what;
  std::vector<std::string> reads;
  std::vector<KeyPair> keys;
};

// ESC [ and forty digits: longer than any key's sequence.
std::string EndlessParameters() {
  std::string bytes = "\x1B[";
  bytes.append(40, '1');
  return bytes;
}

constexpr KeyPair kEsc{27, 0x01};
constexpr KeyPair kUp{0xE0, 0x48};

// Every case gets a fresh decoder in Decode, so nothing held back by one reaches the next, and a
// failed case does not stop those after it.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto keys = Decode(c.reads);
    EXPECT_EQ(keys, c.keys) << c.what << ": got " << Show(keys) << ", expected " << Show(c.keys);
  }
}

// Ctrl+Space needs a counted string, as a literal would end at its NUL. Some literals are split
// before the "a" because a hex escape takes every hex digit after it. Bytes that make no character
// are dropped without taking the "a" behind them.
TEST(TerminalKeyDecoder, TypesCharactersAndControlBytesAsTheirKeys) {
  ExpectCases({
      {"a", {"a"}, {{'a', 0x1E}}},
      {"Shift+A", {"A"}, {{'A', 0x1E}}},
      {"digit", {"7"}, {{'7', 0x08}}},
      {"Ctrl+C is a key", {"\x03"}, {{3, 0x2E}}},
      {"Ctrl+Z is a key", {"\x1A"}, {{26, 0x2C}}},
      {"Enter", {"\r"}, {{13, 0x1C}}},
      {"Tab", {"\t"}, {{9, 0x0F}}},
      {"Backspace as DEL", {"\x7F"}, {{8, 0x0E}}},
      {"Ctrl+Space as NUL", {std::string(1, '\0')}, {{0, 0x03}}},
      {"several keys in one read", {"aA\r"}, {{'a', 0x1E}, {'A', 0x1E}, {13, 0x1C}}},
      {"UTF-8 e acute", {"\xC3\xA9"}, {{0x82, 0}}},
      {"UTF-8 guillemet", {"\xC2\xAB"}, {{0xAE, 0}}},
      {"UTF-8 box drawing", {"\xE2\x95\x90"}, {{0xCD, 0}}},
      {"a character code page 437 lacks",
       {"\xE2\x82\xAC"
        "a"},
       {{'a', 0x1E}}},
      {"a byte that starts nothing",
       {"\xFF"
        "a"},
       {{'a', 0x1E}}},
      {"a broken UTF-8 sequence",
       {"\xC3"
        "a"},
       {{'a', 0x1E}}},
  });
}

// The modifier parameter is one more than a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is
// Ctrl, and 6 is Ctrl+Shift, expected as the Ctrl pair 0x76. Shift alone leaves Up unchanged,
// while Alt turns the first half from 0xE0 to 0.
TEST(TerminalKeyDecoder, DecodesTheCursorBlockInEveryForm) {
  ExpectCases({
      {"Up", {"\x1B[A"}, {kUp}},
      {"Up, application mode", {"\x1BOA"}, {kUp}},
      {"Down", {"\x1B[B"}, {{0xE0, 0x50}}},
      {"Right", {"\x1B[C"}, {{0xE0, 0x4D}}},
      {"Left", {"\x1B[D"}, {{0xE0, 0x4B}}},
      {"Home", {"\x1B[H"}, {{0xE0, 0x47}}},
      {"End", {"\x1B[F"}, {{0xE0, 0x4F}}},
      {"Home, application mode", {"\x1BOH"}, {{0xE0, 0x47}}},
      {"Home, VT220", {"\x1B[1~"}, {{0xE0, 0x47}}},
      {"End, VT220", {"\x1B[4~"}, {{0xE0, 0x4F}}},
      {"Home, rxvt", {"\x1B[7~"}, {{0xE0, 0x47}}},
      {"Ins", {"\x1B[2~"}, {{0xE0, 0x52}}},
      {"Del", {"\x1B[3~"}, {{0xE0, 0x53}}},
      {"PgUp", {"\x1B[5~"}, {{0xE0, 0x49}}},
      {"PgDn", {"\x1B[6~"}, {{0xE0, 0x51}}},
      {"Shift+Up", {"\x1B[1;2A"}, {kUp}},
      {"Ctrl+Left", {"\x1B[1;5D"}, {{0xE0, 0x73}}},
      {"Ctrl+Right", {"\x1B[1;5C"}, {{0xE0, 0x74}}},
      {"Ctrl+Home", {"\x1B[1;5H"}, {{0xE0, 0x77}}},
      {"Ctrl+PgUp", {"\x1B[5;5~"}, {{0xE0, 0x84}}},
      {"Ctrl+Shift+PgDn", {"\x1B[6;6~"}, {{0xE0, 0x76}}},
      {"Alt+Up", {"\x1B[1;3A"}, {{0, 0x98}}},
      {"Meta+Up counts as Alt", {"\x1B[1;9A"}, {{0, 0x98}}},
      {"Shift+Tab", {"\x1B[Z"}, {{0, 0x0F}}},
  });
}

// The tilde codes have gaps, 15 for F5 but 17 for F6, and 21 for F10 but 23 for F11, so no single
// offset gives the key. In the Linux console's form the second [ does not end the sequence; if it
// did, the A would be typed.
TEST(TerminalKeyDecoder, DecodesTheFunctionKeysWithTheirModifiers) {
  ExpectCases({
      {"F1", {"\x1BOP"}, {{0, 0x3B}}},
      {"F4", {"\x1BOS"}, {{0, 0x3E}}},
      {"F1, rxvt", {"\x1B[11~"}, {{0, 0x3B}}},
      {"F1, Linux console", {"\x1B[[A"}, {{0, 0x3B}}},
      {"F5, Linux console", {"\x1B[[E"}, {{0, 0x3F}}},
      {"F5", {"\x1B[15~"}, {{0, 0x3F}}},
      {"F6", {"\x1B[17~"}, {{0, 0x40}}},
      {"F10", {"\x1B[21~"}, {{0, 0x44}}},
      {"F11", {"\x1B[23~"}, {{0, 0x85}}},
      {"F12", {"\x1B[24~"}, {{0, 0x86}}},
      {"Shift+F1", {"\x1B[1;2P"}, {{0, 0x54}}},
      {"Shift+F1, modifier inside SS3", {"\x1BO2P"}, {{0, 0x54}}},
      {"Ctrl+F5", {"\x1B[15;5~"}, {{0, 0x62}}},
      {"Alt+F10", {"\x1B[21;3~"}, {{0, 0x71}}},
      {"Shift+F11", {"\x1B[23;2~"}, {{0, 0x87}}},
      {"Ctrl+F12", {"\x1B[24;5~"}, {{0, 0x8A}}},
      {"Alt+F12", {"\x1B[24;3~"}, {{0, 0x8C}}},
  });
}

// ESC [ and ESC O are both Alt with a key and the start of longer sequences, so only the silence
// at the end of Decode settles them as Alt.
TEST(TerminalKeyDecoder, TakesAnEscapeBeforeAKeyForAlt) {
  ExpectCases({
      {"Alt+a",
       {"\x1B"
        "a"},
       {{0, 0x1E}}},
      {"Alt+Shift+A",
       {"\x1B"
        "A"},
       {{0, 0x1E}}},
      {"Alt+1",
       {"\x1B"
        "1"},
       {{0, 0x78}}},
      {"Alt+=", {"\x1B="}, {{0, 0x83}}},
      {"Alt+Enter", {"\x1B\r"}, {{0, 0x1C}}},
      {"Alt+Space still types a space", {"\x1B "}, {{' ', 0x39}}},
      {"Alt+[ once nothing follows", {"\x1B["}, {{0, 0x1A}}},
      {"Alt+O once nothing follows", {"\x1BO"}, {{0, 0x18}}},
      {"Alt with a character beyond ASCII keeps the character", {"\x1B\xC3\xA9"}, {{0x82, 0}}},
  });
}

// A second ESC makes the first a key of its own and may itself start a sequence, which gives Esc,
// then Up. In the last case b comes a millisecond after the ESC, within the wait, so the two are
// Alt+b.
TEST(TerminalKeyDecoder, TellsALoneEscFromTheStartOfASequence) {
  ExpectCases({
      {"lone Esc", {"\x1B"}, {kEsc}},
      {"Esc twice", {"\x1B\x1B"}, {kEsc, kEsc}},
      {"Esc then Up", {"\x1B\x1B[A"}, {kEsc, kUp}},
      {"Up then Esc", {"\x1B[A\x1B"}, {kUp, kEsc}},
      {"a, Esc, b typed apart", {"a", "\x1B", "b"}, {{'a', 0x1E}, {0, 0x30}}},
  });
}

// Keys complete before the cut are kept, and only the unfinished tail is held for the next read.
TEST(TerminalKeyDecoder, JoinsSequencesSplitAcrossReads) {
  ExpectCases({
      {"Esc | [A", {"\x1B", "[A"}, {kUp}},
      {"Esc [ | A", {"\x1B[", "A"}, {kUp}},
      {"Ctrl+Left byte by byte", {"\x1B", "[", "1", ";", "5", "D"}, {{0xE0, 0x73}}},
      {"F12 | ~", {"\x1B[24", "~"}, {{0, 0x86}}},
      {"e acute in two reads", {"\xC3", "\xA9"}, {{0x82, 0}}},
      {"box drawing in three reads", {"\xE2", "\x95", "\x90"}, {{0xCD, 0}}},
      {"a key, then half a sequence", {"a\x1B[", "B"}, {{'a', 0x1E}, {0xE0, 0x50}}},
  });
}

// An unknown sequence is swallowed up to its final byte, or its tail would be typed as keys. A
// control byte breaks the sequence off and still counts as a key, here Enter. Unlike a bare ESC [,
// a sequence with parameters that goes silent types nothing.
TEST(TerminalKeyDecoder, DropsWhatNoKeySends) {
  ExpectCases({
      {"mouse report", {"\x1B[<0;10;5Ma"}, {{'a', 0x1E}}},
      {"device attributes reply", {"\x1B[?62;22cb"}, {{'b', 0x30}}},
      {"unknown final", {"\x1B[1;5Xa"}, {{'a', 0x1E}}},
      {"unknown tilde code", {"\x1B[99~a"}, {{'a', 0x1E}}},
      {"a sequence broken by a control byte", {"\x1B[1\r"}, {{13, 0x1C}}},
      {"endless parameters, then a key", {EndlessParameters(), "a"}, {{'a', 0x1E}}},
      {"half a sequence then silence", {"\x1B[1;5"}, {}},
  });
}

// The deadline exists only while something is held back, and it is inclusive: at 100 + kWait - 1
// the ESC is still held, at 100 + kWait it is a key.
TEST(TerminalKeyDecoder, SettlesALoneEscOnlyAfterTheWait) {
  TerminalKeyDecoder decoder;
  EXPECT_FALSE(decoder.DeadlineMs().has_value());
  decoder.Feed("\x1B", 100);
  EXPECT_TRUE(TakePairs(decoder).empty());
  ASSERT_TRUE(decoder.DeadlineMs().has_value());
  EXPECT_EQ(*decoder.DeadlineMs(), 100 + kWait);
  decoder.Expire(100 + kWait - 1);
  EXPECT_TRUE(TakePairs(decoder).empty()) << "Esc settled too early";
  decoder.Expire(100 + kWait);
  EXPECT_EQ(TakePairs(decoder), std::vector<KeyPair>{kEsc});
  EXPECT_FALSE(decoder.DeadlineMs().has_value());
}

TEST(TerminalKeyDecoder, AWaitTooLongSplitsEscFromWhatFollows) {
  TerminalKeyDecoder decoder;
  decoder.Feed("\x1B", 0);
  // Past the deadline the ESC is settled, so the [ and A that follow are ordinary characters and
  // not Up.
  decoder.Expire(kWait + 5);
  decoder.Feed("[A", kWait + 6);
  const std::vector<KeyPair> expected = {kEsc, {'[', 0x1A}, {'A', 0x1E}};
  const std::vector<KeyPair> keys = TakePairs(decoder);
  EXPECT_EQ(keys, expected) << Show(keys);
}

// The times are fixed numbers, so the test leans on the wait's length: above 10 ms the [ is still
// held at 30, and only with a wait of 30 ms or less would a count from the ESC have run out by
// then.
TEST(TerminalKeyDecoder, EachByteOfASequenceRestartsTheWait) {
  TerminalKeyDecoder decoder;
  decoder.Feed("\x1B", 0);
  decoder.Feed("[", 20);
  decoder.Expire(30);  // 30 ms after the ESC, 10 after the [
  decoder.Feed("A", 40);
  EXPECT_EQ(TakePairs(decoder), std::vector<KeyPair>{kUp});
}

}  // namespace
}  // namespace ripple
