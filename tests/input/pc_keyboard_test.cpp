// The US PC keyboard as the BIOS reports it, and the key strings its keys
// become through the keyboard service.
#include "input/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace ripple {
namespace {

// Designated initializers leave the other modifiers at their defaults, so each helper holds down
// exactly one key.
KeyModifiers Shift() {
  return KeyModifiers{.shift = true};
}
KeyModifiers Ctrl() {
  return KeyModifiers{.ctrl = true};
}
KeyModifiers Alt() {
  return KeyModifiers{.alt = true};
}

// The block is part of a key's identity, because two keys can share a scan code. 0x1C in the main
// block is Enter with the pair {13, 0x1C}, while 0x1C on the keypad comes back as {13, 0xE0}.
PcKey Main(std::uint8_t scan) {
  return PcKey{scan, KeyBlock::kMain};
}
PcKey Pad(std::uint8_t scan) {
  return PcKey{scan, KeyBlock::kKeypad};
}

// One key in the buffer, polled once.
class OneKey : public KeySource {
 public:
  explicit OneKey(KeyPair key) : key_(key) {}
  bool KeyAvailable() override { return !taken_; }
  // Reading marks the key as taken, so KeyAvailable turns false and a poll that looks for more
  // finds the buffer empty. Without the flag the same key would be offered forever.
  KeyPair ReadKey() override {
    taken_ = true;
    return key_;
  }

 private:
  KeyPair key_;
  bool taken_ = false;
};

// Sends a pair through the real PollKey by way of a buffer of its own, so no key is left over from
// one case to the next. An empty result means that the service read the key and dropped it.
std::string KeyStringOf(KeyPair key) {
  OneKey keys(key);
  return PollKey(keys, nullptr);
}

// Shared by two tables. The pair table uses all the fields; the key string table reads only `key`
// and `modifiers`, and keeps its label and its expected string beside the Case.
struct Case {
  const char* what;
  PcKey key;
  KeyModifiers modifiers;
  KeyPair pair;
};

TEST(TranslatePcKey, GivesTheBiosPairForEveryKindOfKey) {
  // Each pair is the character first, then the scan code. Ctrl with a letter gives its place in
  // the alphabet (A is 1, Z is 26), and Caps Lock swaps the effect of Shift on letters only. Alt
  // on the digit row adds 0x76 to the scan code, so 1 goes from 0x02 to 0x78 and = from 0x0D to
  // 0x83. F1 to F10 have one run of codes per modifier, F11 and F12 another: Shift+F12 is 0x88 and
  // Alt+F12 is 0x8C.
  const Case cases[] = {
      {"a", Main(0x1E), {}, {0x61, 0x1E}},
      {"Shift+A", Main(0x1E), Shift(), {0x41, 0x1E}},
      {"Caps Lock A", Main(0x1E), {.caps_lock = true}, {0x41, 0x1E}},
      {"Caps Lock Shift+A", Main(0x1E), {.shift = true, .caps_lock = true}, {0x61, 0x1E}},
      {"Caps Lock leaves digits", Main(0x02), {.caps_lock = true}, {'1', 0x02}},
      {"Ctrl+A", Main(0x1E), Ctrl(), {1, 0x1E}},
      {"Ctrl+Z", Main(0x2C), Ctrl(), {26, 0x2C}},
      {"Ctrl+C", Main(0x2E), Ctrl(), {3, 0x2E}},
      {"Ctrl+Shift+A", Main(0x1E), {.shift = true, .ctrl = true}, {1, 0x1E}},
      {"Alt+A", Main(0x1E), Alt(), {0, 0x1E}},
      {"Alt+Q", Main(0x10), Alt(), {0, 0x10}},
      {"Alt+M", Main(0x32), Alt(), {0, 0x32}},
      {"Alt+Ctrl+A (Alt wins)", Main(0x1E), {.ctrl = true, .alt = true}, {0, 0x1E}},
      {"1", Main(0x02), {}, {'1', 0x02}},
      {"Shift+1", Main(0x02), Shift(), {'!', 0x02}},
      {"Alt+1", Main(0x02), Alt(), {0, 0x78}},
      {"Alt+0", Main(0x0B), Alt(), {0, 0x81}},
      {"Alt+-", Main(0x0C), Alt(), {0, 0x82}},
      {"Alt+=", Main(0x0D), Alt(), {0, 0x83}},
      {"Ctrl+2", Main(0x03), Ctrl(), {0, 0x03}},
      {"Ctrl+6", Main(0x07), Ctrl(), {0x1E, 0x07}},
      {"Esc", pc_keys::kEscape, {}, {27, 0x01}},
      {"Enter", pc_keys::kEnter, {}, {13, 0x1C}},
      {"Ctrl+Enter", pc_keys::kEnter, Ctrl(), {10, 0x1C}},
      {"Alt+Enter", pc_keys::kEnter, Alt(), {0, 0x1C}},
      {"Tab", pc_keys::kTab, {}, {9, 0x0F}},
      {"Shift+Tab", pc_keys::kTab, Shift(), {0, 0x0F}},
      {"Backspace", pc_keys::kBackspace, {}, {8, 0x0E}},
      {"Alt+Backspace", pc_keys::kBackspace, Alt(), {0, 0x0E}},
      {"Space", pc_keys::kSpace, {}, {' ', 0x39}},
      {"F1", pc_keys::kF1, {}, {0, 0x3B}},
      {"F10", Main(0x44), {}, {0, 0x44}},
      {"Shift+F1", pc_keys::kF1, Shift(), {0, 0x54}},
      {"Ctrl+F10", Main(0x44), Ctrl(), {0, 0x67}},
      {"Alt+F1", pc_keys::kF1, Alt(), {0, 0x68}},
      {"Alt+F10", Main(0x44), Alt(), {0, 0x71}},
      {"F11", pc_keys::kF11, {}, {0, 0x85}},
      {"F12", pc_keys::kF12, {}, {0, 0x86}},
      {"Shift+F12", pc_keys::kF12, Shift(), {0, 0x88}},
      {"Ctrl+F11", pc_keys::kF11, Ctrl(), {0, 0x89}},
      {"Alt+F12", pc_keys::kF12, Alt(), {0, 0x8C}},
      {"Up", pc_keys::kUp, {}, {0xE0, 0x48}},
      {"Shift+Up", pc_keys::kUp, Shift(), {0xE0, 0x48}},
      {"Home", pc_keys::kHome, {}, {0xE0, 0x47}},
      {"PgDn", pc_keys::kPageDown, {}, {0xE0, 0x51}},
      {"Del", pc_keys::kDelete, {}, {0xE0, 0x53}},
      {"Ctrl+Left", pc_keys::kLeft, Ctrl(), {0xE0, 0x73}},
      {"Ctrl+Right", pc_keys::kRight, Ctrl(), {0xE0, 0x74}},
      {"Ctrl+End", pc_keys::kEnd, Ctrl(), {0xE0, 0x75}},
      {"Ctrl+PgDn", pc_keys::kPageDown, Ctrl(), {0xE0, 0x76}},
      {"Ctrl+Home", pc_keys::kHome, Ctrl(), {0xE0, 0x77}},
      {"Ctrl+PgUp", pc_keys::kPageUp, Ctrl(), {0xE0, 0x84}},
      {"Ctrl+Up", pc_keys::kUp, Ctrl(), {0xE0, 0x8D}},
      {"Alt+Home", pc_keys::kHome, Alt(), {0, 0x97}},
      {"Ctrl+PrtSc", pc_keys::kPrintScreen, Ctrl(), {0, 0x72}},
      {"Ctrl+Break", pc_keys::kPause, Ctrl(), {0, 0}},
      {"keypad 7, Num Lock off", Pad(0x47), {}, {0, 0x47}},
      {"keypad 7, Num Lock on", Pad(0x47), {.num_lock = true}, {'7', 0x47}},
      {"keypad 7, Num Lock on, Shift", Pad(0x47), {.shift = true, .num_lock = true}, {0, 0x47}},
      {"keypad Enter", Pad(0x1C), {}, {13, 0xE0}},
      {"keypad *", Pad(0x37), {}, {'*', 0x37}},
  };
  for (const Case& c : cases) {
    const auto pair = TranslatePcKey(c.key, c.modifiers);
    // The assertion leaves the test before an empty optional could be dereferenced, so the cases
    // after a failing one do not run.
    ASSERT_TRUE(pair.has_value()) << c.what;
    // Both bytes are widened to int for the message, since a stream would print a std::uint8_t as
    // a character.
    EXPECT_EQ(*pair, c.pair) << c.what << ": got (" << int{pair->character} << ", "
                             << int{pair->scan_code} << ")";
  }
}

// No pair at all differs from a pair of zeros: Pause alone gives nothing here, while Ctrl+Break,
// the same key with Ctrl, gives {0, 0} in the table above.
TEST(TranslatePcKey, GivesNothingForCombinationsTheKeyboardIgnores) {
  const std::pair<const char*, std::pair<PcKey, KeyModifiers>> cases[] = {
      {"Ctrl+1", {Main(0x02), Ctrl()}},
      {"Ctrl+;", {Main(0x27), Ctrl()}},
      {"Print Screen", {pc_keys::kPrintScreen, {}}},
      {"Pause", {pc_keys::kPause, {}}},
      {"Ctrl as a key", {Main(0x1D), {}}},
      {"keypad 5, Num Lock off", {Pad(0x4C), {}}},
  };
  for (const auto& [what, key] : cases) {
    EXPECT_FALSE(TranslatePcKey(key.first, key.second).has_value()) << what;
  }
}

// Every key of the accepted set gives its scan code as a two-byte key
// string, every other key without character is dropped.
TEST(TranslatePcKey, KeysWithoutCharacterGiveTheKeyStringsOfTheKeyboardService) {
  // The strings that begin with a zero byte need their length spelled out, or the constructor
  // would stop at that byte and make an empty string. Up shows that 0xE0 counts as no character:
  // its pair {0xE0, 0x48} becomes the bytes 0 and 0x48. The empty strings at the end are keys that
  // have a pair but are dropped by the service.
  const std::pair<const char*, std::pair<Case, std::string>> cases[] = {
      {"Up", {{"", pc_keys::kUp, {}, {}}, std::string("\0\x48", 2)}},
      {"F1", {{"", pc_keys::kF1, {}, {}}, std::string("\0\x3B", 2)}},
      {"Alt+A", {{"", Main(0x1E), Alt(), {}}, std::string("\0\x1E", 2)}},
      {"Ctrl+Left", {{"", pc_keys::kLeft, Ctrl(), {}}, std::string("\0\x73", 2)}},
      {"Ctrl+2", {{"", Main(0x03), Ctrl(), {}}, std::string("\0\x03", 2)}},
      {"Shift+Tab", {{"", pc_keys::kTab, Shift(), {}}, std::string("\0\x0F", 2)}},
      {"Alt+F12", {{"", pc_keys::kF12, Alt(), {}}, std::string("\0\x8C", 2)}},
      {"Esc", {{"", pc_keys::kEscape, {}, {}}, std::string("\x1B")}},
      {"Ctrl+C", {{"", Main(0x2E), Ctrl(), {}}, std::string("\x03")}},
      {"Alt+Enter", {{"", pc_keys::kEnter, Alt(), {}}, std::string()}},
      {"Alt+Backspace", {{"", pc_keys::kBackspace, Alt(), {}}, std::string()}},
      {"Ctrl+Up", {{"", pc_keys::kUp, Ctrl(), {}}, std::string()}},
      {"Alt+Home", {{"", pc_keys::kHome, Alt(), {}}, std::string()}},
      {"Ctrl+Break", {{"", pc_keys::kPause, Ctrl(), {}}, std::string()}},
  };
  for (const auto& [what, c] : cases) {
    const auto pair = TranslatePcKey(c.first.key, c.first.modifiers);
    ASSERT_TRUE(pair.has_value()) << what;
    EXPECT_EQ(KeyStringOf(*pair), c.second) << what;
  }
}

TEST(KeyForCharacter, FindsTheKeyAndShiftOfEveryPrintableCharacter) {
  // Covers space to tilde. The loop ends when c reaches 0x7F, which still fits a signed char; a
  // bound one higher could not be reached there.
  for (char c = 0x20; c < 0x7F; ++c) {
    const auto typed = KeyForCharacter(c);
    ASSERT_TRUE(typed.has_value()) << "character " << c;
    // Made anew for each character, so Shift cannot carry over from the one before.
    KeyModifiers modifiers;
    modifiers.shift = typed->shift;
    const auto pair = TranslatePcKey(typed->key, modifiers);
    ASSERT_TRUE(pair.has_value()) << "character " << c;
    EXPECT_EQ(pair->character, static_cast<std::uint8_t>(c)) << "character " << c;
  }
  // The round trip above accepts whichever key types the character, so these lines also pin the
  // scan code and the shift state. Esc has a key but is not printable, so it is not found.
  EXPECT_EQ(KeyForCharacter('a')->key.scan_code, 0x1E);
  EXPECT_FALSE(KeyForCharacter('a')->shift);
  EXPECT_TRUE(KeyForCharacter('A')->shift);
  EXPECT_FALSE(KeyForCharacter('\x1B').has_value());
}

// A terminal sends one byte for these keys; the key table gives that byte
// back as the character, with the scan code of the key that types it.
TEST(KeyForAsciiByte, TypesEveryByteATerminalSendsForAKey) {
  // 0x7F stays out of the round trip because it comes back as 8, the character of Backspace; the
  // table below covers it.
  for (int byte = 1; byte < 0x7F; ++byte) {
    const auto typed = KeyForAsciiByte(static_cast<std::uint8_t>(byte));
    ASSERT_TRUE(typed.has_value()) << "byte " << byte;
    const auto pair = TranslatePcKey(typed->key, typed->modifiers);
    ASSERT_TRUE(pair.has_value()) << "byte " << byte;
    EXPECT_EQ(pair->character, byte) << "byte " << byte;
  }
  const std::pair<std::uint8_t, KeyPair> cases[] = {
      {0x00, {0, 0x03}},     // Ctrl+2 (Ctrl+Space on most terminals)
      {0x01, {1, 0x1E}},     // Ctrl+A
      {0x03, {3, 0x2E}},     // Ctrl+C is a key
      {0x08, {8, 0x0E}},     // Backspace
      {0x7F, {8, 0x0E}},     // Backspace as most terminals send it
      {0x09, {9, 0x0F}},     // Tab, not Ctrl+I
      {0x0A, {10, 0x24}},    // Ctrl+J
      {0x0D, {13, 0x1C}},    // Enter, not Ctrl+M
      {0x1B, {27, 0x01}},    // Esc, not Ctrl+[
      {0x1C, {0x1C, 0x2B}},  // Ctrl+backslash
      {0x1F, {0x1F, 0x0C}},  // Ctrl+-
      {'a', {'a', 0x1E}},   {'A', {'A', 0x1E}}, {'~', {'~', 0x29}}, {' ', {' ', 0x39}},
  };
  for (const auto& [byte, expected] : cases) {
    const auto typed = KeyForAsciiByte(byte);
    ASSERT_TRUE(typed.has_value()) << "byte " << int{byte};
    // Compares the optional itself with the pair, so an empty result fails the expectation instead
    // of being dereferenced.
    EXPECT_EQ(TranslatePcKey(typed->key, typed->modifiers), expected) << "byte " << int{byte};
  }
  // Bytes from 0x80 up are not ASCII and belong to no key, even where a single-byte character set
  // has a letter, as at 0xE9.
  EXPECT_FALSE(KeyForAsciiByte(0x80).has_value());
  EXPECT_FALSE(KeyForAsciiByte(0xE9).has_value());
}

}  // namespace
}  // namespace ripple
