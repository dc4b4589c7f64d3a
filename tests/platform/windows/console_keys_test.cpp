// The console's key events turned into PC keys, their modifiers and text.
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ripple {
namespace {

using namespace console_state;

// One row of the key table: the event fed in and the stroke expected back. The rows are filled by
// position, so the order of the fields is part of the table, and the flags default to false so
// that a row spells out only those up to the last one it needs true.
struct KeyCase {
  const char* name;
  ConsoleKeyEvent event;
  // Empty when the event brings text but belongs to no key, as an input method's character does.
  std::optional<PcKey> key;
  std::string text;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool num_lock = false;
};

// Builds a key going down. A test that needs the key going up copies the event and clears its down
// flag.
ConsoleKeyEvent Down(std::uint16_t virtual_key, std::uint16_t scan_code, char16_t character,
                     std::uint32_t state = 0) {
  return ConsoleKeyEvent{true, virtual_key, scan_code, character, state};
}

// The scan code alone does not name a key: 0x48 is the grey Up with kEnhanced and the keypad's 8
// or Up without it, and 0x35 with kEnhanced is the keypad's slash. The control characters 27, 13
// and 3 must give a key with empty text, never a character.
const KeyCase kKeyCases[] = {
    {"a letter", Down(0x41, 0x1E, u'a'), PcKey{0x1E}, "a"},
    {"a shifted letter", Down(0x41, 0x1E, u'A', kShift), PcKey{0x1E}, "A", true},
    {"Esc", Down(0x1B, 0x01, 27), pc_keys::kEscape, ""},
    {"Enter", Down(0x0D, 0x1C, 13), pc_keys::kEnter, ""},
    {"the keypad's Enter", Down(0x0D, 0x1C, 13, kEnhanced), PcKey{0x1C, KeyBlock::kKeypad}, ""},
    {"the keypad's slash", Down(0x6F, 0x35, u'/', kEnhanced), PcKey{0x35, KeyBlock::kKeypad}, "/"},
    {"the slash", Down(0xBF, 0x35, u'/'), PcKey{0x35}, "/"},
    {"the grey Up", Down(0x26, 0x48, 0, kEnhanced), pc_keys::kUp, ""},
    {"the keypad's 8", Down(0x68, 0x48, u'8', kNumLock), PcKey{0x48, KeyBlock::kKeypad}, "8", false,
     false, false, true},
    {"the keypad's Up", Down(0x26, 0x48, 0), PcKey{0x48, KeyBlock::kKeypad}, ""},
    {"the grey Delete", Down(0x2E, 0x53, 0, kEnhanced), pc_keys::kDelete, ""},
    {"the keypad's minus", Down(0x6D, 0x4A, u'-'), PcKey{0x4A, KeyBlock::kKeypad}, "-"},
    {"the keypad's star", Down(0x6A, 0x37, u'*'), PcKey{0x37, KeyBlock::kKeypad}, "*"},
    {"Print Screen", Down(0x2C, 0x37, 0, kEnhanced), pc_keys::kPrintScreen, ""},
    {"Pause", Down(0x13, 0x45, 0), pc_keys::kPause, ""},
    {"F12", Down(0x7B, 0x58, 0), pc_keys::kF12, ""},
    {"Ctrl+C, a key and no break", Down(0x43, 0x2E, 3, kLeftCtrl), PcKey{0x2E}, "", false, true},
    {"Alt+A", Down(0x41, 0x1E, u'a', kLeftAlt), PcKey{0x1E}, "a", false, false, true},
    // AltGr is the left Ctrl with the right Alt: the layout's character.
    {"AltGr+Q typing @", Down(0x51, 0x10, u'@', kLeftCtrl | kRightAlt), PcKey{0x10}, "@"},
    {"the right Ctrl with the right Alt and no character",
     Down(0x51, 0x10, 0, kRightCtrl | kRightAlt), PcKey{0x10}, "", false, true, true},
    {"an accented letter", Down(0xDE, 0x28, u'é'), PcKey{0x28}, "é"},
    {"a character with no key (an input method)", Down(0xE7, 0, u'€'), std::nullopt, "€"},
};

class ConsoleKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTest, GivesThePcKeyItsModifiersAndItsText) {
  const KeyCase& c = GetParam();
  // The reader remembers earlier events, so each row gets a fresh one; otherwise two rows in turn
  // with the same key could come out as a repeat.
  ConsoleKeyReader reader;
  const auto stroke = reader.Read(c.event);
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(stroke->key, c.key);
  EXPECT_EQ(stroke->text, c.text);
  EXPECT_EQ(stroke->modifiers.shift, c.shift);
  EXPECT_EQ(stroke->modifiers.ctrl, c.ctrl);
  EXPECT_EQ(stroke->modifiers.alt, c.alt);
  EXPECT_EQ(stroke->modifiers.num_lock, c.num_lock);
  EXPECT_FALSE(stroke->repeat);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names
                           // and needs them unique, so two rows must differ in more than
                           // punctuation: "the keypad's 8" becomes "thekeypads8".
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(ConsoleKeys, ModifiersAndLocksAloneAndKeysGoingUpGiveNothing) {
  ConsoleKeyReader reader;
  // The scan code stays the same throughout, so only the virtual key varies from one event to the
  // next.
  for (const std::uint16_t modifier : {0x10, 0x11, 0x12, 0x14, 0x90, 0x91, 0x5B, 0xA0, 0xA5}) {
    EXPECT_FALSE(reader.Read(Down(modifier, 0x2A, 0)).has_value()) << modifier;
  }
  // The event keeps its character, so the down flag alone has to silence it.
  ConsoleKeyEvent up = Down(0x41, 0x1E, u'a');
  up.down = false;
  EXPECT_FALSE(reader.Read(up).has_value());
}

TEST(ConsoleKeys, AKeyHeldDownRepeatsUntilItGoesUp) {
  ConsoleKeyReader reader;
  const ConsoleKeyEvent a = Down(0x41, 0x1E, u'a');
  ConsoleKeyEvent a_up = a;
  a_up.down = false;
  std::vector<bool> repeats;
  for (const ConsoleKeyEvent& event : {a, a, a, a_up, a, Down(0x42, 0x30, u'b'), a}) {
    if (auto stroke = reader.Read(event)) repeats.push_back(stroke->repeat);
  }
  // Seven events give six strokes, since the release gives none. The last a is no repeat although
  // it never went up after its second press: the b in between ended the run.
  EXPECT_EQ(repeats, (std::vector<bool>{false, true, true, false, false, false}));
}

// The reader keeps the first half until the next event: 0xD83D gives 0x3D shifted left by ten
// bits, 0xDE00 adds 0x200, and with 0x10000 that makes 0x1F600.
TEST(ConsoleKeys, ACharacterBeyondTheFirstPlaneComesInTwoHalves) {
  ConsoleKeyReader reader;
  EXPECT_FALSE(reader.Read(Down(0xE7, 0, 0xD83D)).has_value());
  const auto stroke = reader.Read(Down(0xE7, 0, 0xDE00));
  ASSERT_TRUE(stroke.has_value());
  EXPECT_EQ(stroke->text, "\xF0\x9F\x98\x80");  // U+1F600
  // A second half alone is no character.
  EXPECT_FALSE(reader.Read(Down(0xE7, 0, 0xDE00)).has_value());
}

}  // namespace
}  // namespace ripple
