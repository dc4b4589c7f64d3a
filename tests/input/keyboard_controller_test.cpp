// The keyboard every display shares: the keys a back-end reads, with their
// modifiers and text, turned into the pairs of a US PC keyboard, the keys
// the presenter takes, the type-ahead buffer, and when a back-end may wait.
#include "input/keyboard_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input/typed_text.h"
#include "input/utf8.h"

namespace ripple {
namespace {

// Each constant holds at most one modifier and leaves the others at their defaults, so no case
// here presses two together.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCapsLock{.caps_lock = true};
constexpr KeyModifiers kNumLock{.num_lock = true};

// The block tells keys with one scan code apart: 0x1C is Enter in both, but the keypad's types
// {13, 0xE0} and does not toggle the full screen with Alt, while the other types {13, 0x1C} and
// does.
constexpr PcKey Keypad(std::uint8_t scan_code) {
  return PcKey{scan_code, KeyBlock::kKeypad};
}

// A back-end with nothing of its own: it counts how often the keyboard
// asks it for events and lets it wait.
class CountingEvents : public KeyEvents {
 public:
  // Adds no key, so what a test reads back comes from its own calls of Press and Type alone.
  void TakeEvents() override { ++takes; }
  // Returns at once without a key, where a real back-end would block; a wait in a test therefore
  // ends by itself.
  void WaitForEvents() override { ++waits; }
  int takes = 0;
  int waits = 0;
};

std::vector<KeyPair> ReadAll(KeyboardController& keyboard) {
  std::vector<KeyPair> keys;
  while (keyboard.KeyAvailable()) keys.push_back(keyboard.ReadKey());
  return keys;
}

std::string Show(const std::vector<KeyPair>& keys) {
  std::ostringstream text;
  for (const KeyPair& key : keys) {
    // int{} makes the stream write numbers; a byte would come out as a raw character. The pair
    // {'a', 0x1E} reads (97, 30).
    text << "(" << int{key.character} << ", " << int{key.scan_code} << ")";
  }
  return keys.empty() ? "nothing" : text.str();
}

struct Case {
  const char* what;
  // Empty where the event belongs to no key of the PC, as for a lone modifier or a character
  // without a key; text that comes with it is typed with scan code 0.
  std::optional<PcKey> key;
  KeyModifiers modifiers;
  const char* text;  // what the layout types with it, or null for nothing
  std::vector<KeyPair> keys;
};

// Each case is typed both ways a back-end can hand it over: the text with
// the key (a browser, a terminal), and the text in an event of its own
// after the key (SDL's text input). Both must type the same.
TEST(KeyboardController, TypesEveryKeyAsAUsPcKeyboardWithTheCharacterOfTheLayout) {
  // For a key that types text, the character comes from the text and the scan code from the key's
  // place: 0x03 with é gives {0x82, 0x03}. With Ctrl or Alt the text is ignored and the US place
  // decides: 0x32 is M there, the 13th letter, so Ctrl gives 13 though the layout types a comma.
  // Text that the PC has no character for, such as the euro, types nothing.
  const Case cases[] = {
      {"a", PcKey{0x1E}, kNone, "a", {{'a', 0x1E}}},
      {"Shift+A", PcKey{0x1E}, kShift, "A", {{'A', 0x1E}}},
      {"Caps Lock a", PcKey{0x1E}, kCapsLock, "A", {{'A', 0x1E}}},
      {"b", PcKey{0x30}, kNone, "b", {{'b', 0x30}}},
      {"1", PcKey{0x02}, kNone, "1", {{'1', 0x02}}},
      {"Shift+1", PcKey{0x02}, kShift, "!", {{'!', 0x02}}},
      {"Space", pc_keys::kSpace, kNone, " ", {{' ', 0x39}}},
      {"Ctrl+A", PcKey{0x1E}, kCtrl, nullptr, {{1, 0x1E}}},
      {"Ctrl+A, with the text the desktop adds", PcKey{0x1E}, kCtrl, "a", {{1, 0x1E}}},
      {"Ctrl+C", PcKey{0x2E}, kCtrl, nullptr, {{3, 0x2E}}},
      {"Alt+A, with the text the desktop adds", PcKey{0x1E}, kAlt, "a", {{0, 0x1E}}},
      {"Ctrl+1 gives nothing, whatever text comes", PcKey{0x02}, kCtrl, "1", {}},
      {"Alt+1", PcKey{0x02}, kAlt, nullptr, {{0, 0x78}}},
      {"Alt+=", PcKey{0x0D}, kAlt, nullptr, {{0, 0x83}}},
      {"Ctrl+2", PcKey{0x03}, kCtrl, nullptr, {{0, 0x03}}},
      {"Esc", pc_keys::kEscape, kNone, nullptr, {{27, 0x01}}},
      {"Enter", pc_keys::kEnter, kNone, nullptr, {{13, 0x1C}}},
      {"Alt+Enter", pc_keys::kEnter, kAlt, nullptr, {{0, 0x1C}}},
      {"Tab", pc_keys::kTab, kNone, nullptr, {{9, 0x0F}}},
      {"Shift+Tab", pc_keys::kTab, kShift, nullptr, {{0, 0x0F}}},
      {"Backspace", pc_keys::kBackspace, kNone, nullptr, {{8, 0x0E}}},
      {"F1", pc_keys::kF1, kNone, nullptr, {{0, 0x3B}}},
      {"Shift+F1", pc_keys::kF1, kShift, nullptr, {{0, 0x54}}},
      {"Ctrl+F5", PcKey{0x3F}, kCtrl, nullptr, {{0, 0x62}}},
      {"Alt+F10", PcKey{0x44}, kAlt, nullptr, {{0, 0x71}}},
      {"F11", pc_keys::kF11, kNone, nullptr, {{0, 0x85}}},
      {"Ctrl+F12", pc_keys::kF12, kCtrl, nullptr, {{0, 0x8A}}},
      {"Up", pc_keys::kUp, kNone, nullptr, {{0xE0, 0x48}}},
      {"Home", pc_keys::kHome, kNone, nullptr, {{0xE0, 0x47}}},
      {"Del", pc_keys::kDelete, kNone, nullptr, {{0xE0, 0x53}}},
      {"Ctrl+Left", pc_keys::kLeft, kCtrl, nullptr, {{0xE0, 0x73}}},
      {"Ctrl+PgUp", pc_keys::kPageUp, kCtrl, nullptr, {{0xE0, 0x84}}},
      {"Ctrl+Pause is Ctrl+Break", pc_keys::kPause, kCtrl, nullptr, {{0, 0}}},
      {"Pause alone", pc_keys::kPause, kNone, nullptr, {}},
      {"Print Screen alone is the presenter's", pc_keys::kPrintScreen, kNone, nullptr, {}},
      {"Shift+Print Screen is the presenter's too", pc_keys::kPrintScreen, kShift, nullptr, {}},
      {"Ctrl+Print Screen", pc_keys::kPrintScreen, kCtrl, nullptr, {{0, 0x72}}},
      {"F12 without a presenter that saves screenshots",
       pc_keys::kF12,
       kNone,
       nullptr,
       {{0, 0x86}}},
      {"Alt+F12", pc_keys::kF12, kAlt, nullptr, {{0, 0x8C}}},
      {"keypad 7 without Num Lock", Keypad(0x47), kNone, nullptr, {{0, 0x47}}},
      {"keypad 7 with Num Lock", Keypad(0x47), kNumLock, "7", {{'7', 0x47}}},
      {"keypad Enter", Keypad(0x1C), kNone, nullptr, {{13, 0xE0}}},
      {"é from a French keyboard", PcKey{0x03}, kNone, "\xC3\xA9", {{0x82, 0x03}}},
      {"AltGr+E types the euro, which code page 437 lacks", PcKey{0x12}, kNone, "\xE2\x82\xAC", {}},
      {"AltGr+Q on a German keyboard types its character", PcKey{0x10}, kNone, "@", {{'@', 0x10}}},
      {"a dead key types nothing yet", PcKey{0x1A}, kNone, nullptr, {}},
      {"AZERTY M place gives its comma", PcKey{0x32}, kNone, ",", {{',', 0x32}}},
      {"AZERTY Ctrl on the M place keeps the US letter", PcKey{0x32}, kCtrl, ",", {{13, 0x32}}},
      {"a character without a key of the PC", std::nullopt, kNone, "\xC3\xA9", {{0x82, 0}}},
      {"a word of an input method: the key lends its code to the first only",
       PcKey{0x1E},
       kNone,
       "ab",
       {{'a', 0x1E}, {'b', 0}}},
      {"a modifier alone", std::nullopt, kShift, nullptr, {}},
  };
  for (const Case& c : cases) {
    CountingEvents events;
    KeyboardController with_text(events);
    (void)with_text.Press(KeyStroke{c.key, c.modifiers, std::string(c.text ? c.text : "")});
    const auto keys = ReadAll(with_text);
    EXPECT_EQ(keys, c.keys) << c.what << ", text with the key: got " << Show(keys);

    // Here std::nullopt says that the text, if there is one, is still to come; the empty string
    // used above says that the key types none.
    KeyboardController text_after(events);
    (void)text_after.Press(KeyStroke{c.key, c.modifiers, std::nullopt});
    // A key without text gets no Type call at all, so its pair has to come from the press alone:
    // Esc must be there without any text event after it.
    if (c.text != nullptr) text_after.Type(c.text);
    const auto after = ReadAll(text_after);
    EXPECT_EQ(after, c.keys) << c.what << ", text after the key: got " << Show(after);
  }
}

TEST(KeyboardController, ThePresenterTakesPrintScreenAndAltEnterButNeverOnARepeat) {
  struct PresenterCase {
    const char* what;
    PcKey key;
    KeyModifiers modifiers;
    // Set when a held key comes again; a held Alt+Enter would otherwise switch the screen back and
    // forth.
    bool repeat;
    PresenterAction action;
  };
  const PresenterCase cases[] = {
      {"Print Screen", pc_keys::kPrintScreen, kNone, false, PresenterAction::kSaveScreenshot},
      {"Alt+Print Screen", pc_keys::kPrintScreen, kAlt, false, PresenterAction::kSaveScreenshot},
      {"Ctrl+Print Screen is the PC's key", pc_keys::kPrintScreen, kCtrl, false,
       PresenterAction::kNone},
      {"Alt+Enter", pc_keys::kEnter, kAlt, false, PresenterAction::kToggleFullscreen},
      {"Alt+keypad Enter is another key", Keypad(0x1C), kAlt, false, PresenterAction::kNone},
      {"Enter", pc_keys::kEnter, kNone, false, PresenterAction::kNone},
      {"a held Alt+Enter", pc_keys::kEnter, kAlt, true, PresenterAction::kNone},
      {"a held Print Screen", pc_keys::kPrintScreen, kNone, true, PresenterAction::kNone},
      {"A", PcKey{0x1E}, kNone, false, PresenterAction::kNone},
  };
  for (const PresenterCase& c : cases) {
    CountingEvents events;
    KeyboardController keyboard(events);
    KeyStroke stroke{c.key, c.modifiers, std::string()};
    stroke.repeat = c.repeat;
    // Only the returned action is compared. Taking a key does not always hide it from the program:
    // Alt+Enter toggles the full screen and, as the first test shows, still types {0, 0x1C}, while
    // Print Screen alone types nothing.
    EXPECT_EQ(keyboard.Press(stroke), c.action) << c.what;
  }
}

// Where the presenter saves screenshots (the window), F12 is its second key
// for them, and types nothing; with Ctrl or Alt it is the PC's key.
TEST(KeyboardController, F12SavesAScreenshotWhereThePresenterTakesThem) {
  struct Case {
    const char* what;
    KeyModifiers modifiers;
    bool repeat;
    PresenterAction action;
    std::vector<KeyPair> keys;
  };
  const Case cases[] = {
      {"F12", kNone, false, PresenterAction::kSaveScreenshot, {}},
      {"Shift+F12", kShift, false, PresenterAction::kSaveScreenshot, {}},
      {"a held F12", kNone, true, PresenterAction::kNone, {}},
      {"Ctrl+F12 is the PC's key", kCtrl, false, PresenterAction::kNone, {{0, 0x8A}}},
      {"Alt+F12 is the PC's key", kAlt, false, PresenterAction::kNone, {{0, 0x8C}}},
  };
  for (const Case& c : cases) {
    CountingEvents events;
    KeyboardController keyboard(events);
    // Comes before the press, since the choice is the keyboard's state and not part of the stroke;
    // without this call plain F12 types {0, 0x86}, as the first test shows.
    keyboard.TakeScreenshotKeys();
    KeyStroke stroke{pc_keys::kF12, c.modifiers, std::string()};
    stroke.repeat = c.repeat;
    EXPECT_EQ(keyboard.Press(stroke), c.action) << c.what;
    // A held F12 neither saves again nor types: were only the first press hidden, the program
    // would get {0, 0x86} for each one that follows.
    EXPECT_EQ(ReadAll(keyboard), c.keys) << c.what;
  }
}

TEST(KeyboardController, ThePlayersKeysGoToThePlayerOnlyWhileOneRuns) {
  struct PlayerSpy : PlayerControl {
    void PlayerKey(PresenterAction action) override { actions.push_back(action); }
    std::vector<PresenterAction> actions;
  };
  const struct {
    const char* what;
    PcKey key;
    KeyModifiers modifiers;
    const char* text;
    std::optional<PresenterAction> action;  // nothing: the key is typed as without a player
  } cases[] = {
      {"Space", pc_keys::kSpace, kNone, " ", PresenterAction::kPlayOrPause},
      {"+ on the = key", PcKey{0x0D}, kShift, "+", PresenterAction::kPlayFaster},
      {"= itself", PcKey{0x0D}, kNone, "=", PresenterAction::kPlayFaster},
      {"-", PcKey{0x0C}, kNone, "-", PresenterAction::kPlaySlower},
      {"keypad +", Keypad(0x4E), kNone, "+", PresenterAction::kPlayFaster},
      {"keypad -", Keypad(0x4A), kNone, "-", PresenterAction::kPlaySlower},
      {"Ctrl+Space is the PC's", pc_keys::kSpace, kCtrl, nullptr, std::nullopt},
      {"Alt+- is the PC's", PcKey{0x0C}, kAlt, nullptr, std::nullopt},
      {"A", PcKey{0x1E}, kNone, "a", std::nullopt},
  };
  for (const auto& c : cases) {
    // The player must take its key in either order of events; with the text sent afterwards, that
    // text has to be swallowed too.
    for (const bool text_with_key : {true, false}) {
      CountingEvents events;
      // The keyboard without a player is the reference: both get the same stroke, and a key the
      // player leaves alone must type the same on both.
      KeyboardController without(events);
      KeyboardController with(events);
      PlayerSpy player;
      with.AttachPlayer(&player);
      for (KeyboardController* keyboard : {&without, &with}) {
        KeyStroke stroke{c.key, c.modifiers, std::nullopt};
        if (text_with_key) stroke.text = c.text ? c.text : "";
        // The player's actions go through PlayerKey and are not returned, so whoever calls Press
        // has nothing left to do for them.
        EXPECT_EQ(keyboard->Press(stroke), PresenterAction::kNone) << c.what;
        if (!text_with_key && c.text != nullptr) keyboard->Type(c.text);
      }
      const std::vector<KeyPair> typed = ReadAll(without);
      EXPECT_FALSE(typed.empty()) << c.what << ": without a player the program gets the key";
      if (c.action) {
        EXPECT_EQ(player.actions, std::vector<PresenterAction>{*c.action}) << c.what;
        EXPECT_TRUE(ReadAll(with).empty()) << c.what << ": the player's key reaches no one else";
      } else {
        EXPECT_TRUE(player.actions.empty()) << c.what;
        EXPECT_EQ(ReadAll(with), typed) << c.what;
      }
    }
  }
}

// Where the back-end says what the layout types with the key (a browser, a
// terminal), + and - are those characters wherever the layout has them; a
// key whose text comes afterwards (SDL's) keeps the US places.
TEST(KeyboardController, ThePlayersPlusAndMinusFollowTheLayoutWhereItsTextComesWithTheKey) {
  const struct {
    const char* what;
    PcKey key;
    KeyModifiers modifiers;
    const char* text;
    PresenterAction action;
  } cases[] = {
      {"French -, on the 6 key", PcKey{0x07}, kNone, "-", PresenterAction::kPlaySlower},
      {"French ), at the US - place", PcKey{0x0C}, kNone, ")", PresenterAction::kNone},
      {"French +, Shift and the = key", PcKey{0x0D}, kShift, "+", PresenterAction::kPlayFaster},
      {"German +, at the US ] place", PcKey{0x1B}, kNone, "+", PresenterAction::kPlayFaster},
      {"German -, at the US / place", PcKey{0x35}, kNone, "-", PresenterAction::kPlaySlower},
      {"German ß, at the US - place", PcKey{0x0C}, kNone, "ß", PresenterAction::kNone},
      {"a dead key at the US = place", PcKey{0x0D}, kNone, "", PresenterAction::kNone},
      {"US _, Shift and the - key", PcKey{0x0C}, kShift, "_", PresenterAction::kNone},
      {"French - with Ctrl is the PC's", PcKey{0x07}, kCtrl, "-", PresenterAction::kNone},
      {"keypad - whatever its text", Keypad(0x4A), kNone, "", PresenterAction::kPlaySlower},
  };
  for (const auto& c : cases) {
    // The text is passed even when empty, and then counts as known: the dead key at 0x0D gives no
    // action, though the same key without this argument, below, gives kPlayFaster. The keypad
    // keeps its - with an empty text too.
    const PresenterKey taken =
        PresenterKeyFor(c.key, c.modifiers, true, false, std::string(c.text));
    EXPECT_EQ(taken.action, c.action) << c.what;
    EXPECT_EQ(taken.reaches_program, c.action == PresenterAction::kNone) << c.what;
  }
  // Without the text, the US places.
  EXPECT_EQ(PresenterKeyFor(PcKey{0x0C}, kNone, true).action, PresenterAction::kPlaySlower);
  // 0x07 is the 6 key in the US, so without its text the French - is not recognised.
  EXPECT_EQ(PresenterKeyFor(PcKey{0x07}, kNone, true).action, PresenterAction::kNone);
  EXPECT_EQ(PresenterKeyFor(PcKey{0x0D}, kNone, true).action, PresenterAction::kPlayFaster);

  // SDL's French -: the key with the character the layout puts on it, its
  // text afterwards. The player takes it, and the text types nothing.
  struct PlayerSpy : PlayerControl {
    void PlayerKey(PresenterAction action) override { actions.push_back(action); }
    std::vector<PresenterAction> actions;
  };
  // Two rounds that pull place and character apart: - on 0x07, which is no minus place in the US,
  // and ) on 0x0C, which is one. The player must act on the first and leave the second, so the
  // character outweighs the place.
  for (const auto& [character, action] :
       {std::pair{U'-', PresenterAction::kPlaySlower}, std::pair{U')', PresenterAction::kNone}}) {
    CountingEvents events;
    KeyboardController keyboard(events);
    PlayerSpy player;
    keyboard.AttachPlayer(&player);
    KeyStroke stroke{character == U'-' ? PcKey{0x07} : PcKey{0x0C}, kNone, std::nullopt};
    // Has to be set before the press, because the player's choice is made there, when the text has
    // not come yet.
    stroke.layout_character = character;
    keyboard.Press(stroke);
    keyboard.Type(EncodeUtf8(character));
    const std::vector<KeyPair> typed = ReadAll(keyboard);
    if (action == PresenterAction::kNone) {
      EXPECT_TRUE(player.actions.empty());
      EXPECT_EQ(typed.size(), 1u) << "the program gets )";
    } else {
      EXPECT_EQ(player.actions, std::vector<PresenterAction>{action});
      EXPECT_TRUE(typed.empty()) << "the player's - reaches no one else";
    }
  }
}

TEST(KeyboardController, AHeldKeyTypesAgainEachTime) {
  CountingEvents events;
  KeyboardController keyboard(events);
  for (int k = 0; k < 3; ++k) {
    KeyStroke a{PcKey{0x1E}, kNone, std::nullopt};
    KeyStroke down{pc_keys::kDown, kNone, std::nullopt};
    a.repeat = down.repeat = k > 0;
    (void)keyboard.Press(a);
    // Comes before the press of Down, so that the a is joined with its own scan code: text takes
    // the code of the key pressed before it.
    keyboard.Type("a");
    (void)keyboard.Press(down);
  }
  EXPECT_EQ(ReadAll(keyboard),
            (std::vector<KeyPair>{
                {'a', 0x1E}, {0xE0, 0x50}, {'a', 0x1E}, {0xE0, 0x50}, {'a', 0x1E}, {0xE0, 0x50}}));
}

TEST(KeyboardController, TheTextAfterAKeyWithAltIsDroppedOnlyOnce) {
  CountingEvents events;
  KeyboardController keyboard(events);
  (void)keyboard.Press(KeyStroke{PcKey{0x1E}, kAlt, std::nullopt});
  // Alt+A has typed {0, 0x1E} on the press, so this text is not a second key. The drop is used up
  // by it, whatever comes next.
  keyboard.Type("a");
  // Text that comes without a key event (an input method) is typed.
  keyboard.Type("b");
  // The b has scan code 0: no key of its own came before it, and the A's code must not be lent to
  // it.
  EXPECT_EQ(ReadAll(keyboard), (std::vector<KeyPair>{{0, 0x1E}, {'b', 0}}));
}

TEST(KeyboardController, HoldsSixteenKeysAndLosesTheSeventeenth) {
  CountingEvents events;
  KeyboardController keyboard(events);
  // The codes run over ten function keys, 0x3B to 0x44, and start again: k = 15 gives 0x40 and k =
  // 16 gives 0x41. The two differ, so the last key kept shows which one was lost.
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(keyboard.Full(), k >= 16) << k;
    (void)keyboard.Press(KeyStroke{PcKey{static_cast<std::uint8_t>(0x3B + k % 10)}, kNone, ""});
  }
  const std::vector<KeyPair> keys = ReadAll(keyboard);
  ASSERT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys.front(), (KeyPair{0, 0x3B}));
  EXPECT_EQ(keys.back(), (KeyPair{0, 0x40})) << "the sixteenth key, F6; F7 was lost";
}

TEST(KeyboardController, LooksAtTheEventsEachTimeAndWaitsOnlyWithTheBufferEmpty) {
  CountingEvents events;
  KeyboardController keyboard(events);
  // The buffer is empty, but the look still takes the events once, since a key may have come in
  // meanwhile.
  EXPECT_FALSE(keyboard.KeyAvailable());
  EXPECT_EQ(events.takes, 1);
  keyboard.WaitForKey();
  EXPECT_EQ(events.waits, 1);
  // Two keys, the first of which the poll drops: the second is read at
  // once, never after a wait.
  (void)keyboard.Press(KeyStroke{pc_keys::kEnter, kAlt, ""});
  (void)keyboard.Press(KeyStroke{PcKey{0x1E}, kNone, "a"});
  (void)keyboard.ReadKey();
  // One of the two keys is still there, so this must return without asking the back-end, which
  // might otherwise sleep although a key is ready.
  keyboard.WaitForKey();
  EXPECT_EQ(events.waits, 1) << "a wait with a key still in the buffer";
  ASSERT_TRUE(keyboard.KeyAvailable());
  EXPECT_EQ(keyboard.ReadKey(), (KeyPair{'a', 0x1E}));
  keyboard.WaitForKey();
  EXPECT_EQ(events.waits, 2);
}

TEST(TypedCharacter, GivesCodePage437AndDropsWhatThePcLacks) {
  // ASCII letters keep their value; characters beyond ASCII move to their places in code page 437,
  // as é does from 0xE9 to 0x82.
  EXPECT_EQ(TypedCharacter(U'A'), 0x41);
  EXPECT_EQ(TypedCharacter(U'\u00E9'), 0x82);  // é
  EXPECT_EQ(TypedCharacter(U'\u00AB'), 0xAE);  // «
  EXPECT_EQ(TypedCharacter(U'\u00BB'), 0xAF);  // »
  EXPECT_EQ(TypedCharacter(U'\u00C7'), 0x80);  // Ç
  EXPECT_FALSE(TypedCharacter(U'\u20AC').has_value());
  // Control codes are not typed as text; Enter and the like come from the key itself, as {13,
  // 0x1C}.
  EXPECT_FALSE(TypedCharacter(U'\r').has_value());
  EXPECT_FALSE(TypedCharacter(0x7F).has_value());
  // The replacement character, which stands for bytes that are not valid UTF-8, has no place in
  // the code page either.
  EXPECT_FALSE(TypedCharacter(0xFFFD).has_value());
}

}  // namespace
}  // namespace ripple
