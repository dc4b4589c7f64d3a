// SDL's key events and text input, as a desktop sends them, turned into
// the pairs of a US PC keyboard.
#include "platform/window/sdl_key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/typed_text.h"

namespace ripple {
namespace {

// The struct is value-initialised, so its fields not passed in are zero, and a case that names no
// modifier runs with KMOD_NONE.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

// One key press as the desktop delivers it: the key event, then the text
// it types, if any; what reaches the buffer.
std::vector<KeyPair> Press(SdlKeyMap& map, const SDL_Keysym& keysym, const char* text = nullptr) {
  // Both events must go through the same map, key first, because what OnText gives depends on the
  // key before it: "a" right after Alt+A is dropped, while "b" with no key before it comes out
  // with scan code 0.
  std::vector<KeyPair> keys;
  const KeyPress press = map.OnKeyDown(keysym);
  // The optional is empty for a key that gives no pair by itself, such as Pause alone, and then
  // nothing is added.
  if (press.key) keys.push_back(*press.key);
  if (text != nullptr) {
    for (const KeyPair& key : map.OnText(text)) keys.push_back(key);
  }
  return keys;
}

// One press and the whole of what it must put in the buffer. An empty keys list is a claim too:
// the press must give nothing at all.
struct Case {
  const char* what;
  SDL_Keysym keysym;
  const char* text;  // what the desktop types for it, or null
  std::vector<KeyPair> keys;
};

TEST(SdlKeyMap, GivesEveryKeyItsPcPair) {
  // Each pair is the character first, then the scan code. Ctrl with a letter gives the letter's
  // low five bits, so Ctrl+C is 0x63 & 0x1F = 3, still with scan code 0x2E. A key without a
  // character has 0 or 0xE0 in front, and its scan code can change with the modifier: F1 is 0x3B
  // alone and 0x54 with Shift.
  const Case cases[] = {
      {"a", Key(SDL_SCANCODE_A, SDLK_a), "a", {{'a', 0x1E}}},
      {"Shift+A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), "A", {{'A', 0x1E}}},
      {"Caps Lock a", Key(SDL_SCANCODE_A, SDLK_a, KMOD_CAPS), "A", {{'A', 0x1E}}},
      {"B", Key(SDL_SCANCODE_B, SDLK_b, KMOD_RSHIFT), "B", {{'B', 0x30}}},
      {"1", Key(SDL_SCANCODE_1, SDLK_1), "1", {{'1', 0x02}}},
      {"Shift+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT), "!", {{'!', 0x02}}},
      {"Space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), " ", {{' ', 0x39}}},
      {"Ctrl+A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), nullptr, {{1, 0x1E}}},
      {"Ctrl+C", Key(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL), nullptr, {{3, 0x2E}}},
      {"Alt+A, with the text the desktop adds",
       Key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT),
       "a",
       {{0, 0x1E}}},
      {"Ctrl+1, with the text the desktop adds", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), "1", {}},
      {"Alt+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), nullptr, {{0, 0x78}}},
      {"Alt+=", Key(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_RALT), nullptr, {{0, 0x83}}},
      {"Ctrl+2", Key(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL), nullptr, {{0, 0x03}}},
      {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), nullptr, {{27, 0x01}}},
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), nullptr, {{13, 0x1C}}},
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), nullptr, {{0, 0x1C}}},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), nullptr, {{9, 0x0F}}},
      {"Shift+Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), nullptr, {{0, 0x0F}}},
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), nullptr, {{8, 0x0E}}},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), nullptr, {{0, 0x3B}}},
      {"Shift+F1", Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT), nullptr, {{0, 0x54}}},
      {"Ctrl+F5", Key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL), nullptr, {{0, 0x62}}},
      {"Alt+F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT), nullptr, {{0, 0x71}}},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), nullptr, {{0, 0x85}}},
      {"Ctrl+F12", Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL), nullptr, {{0, 0x8A}}},
      {"Up", Key(SDL_SCANCODE_UP, SDLK_UP), nullptr, {{0xE0, 0x48}}},
      {"Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), nullptr, {{0xE0, 0x47}}},
      {"Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), nullptr, {{0xE0, 0x53}}},
      {"Ctrl+Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), nullptr, {{0xE0, 0x73}}},
      {"Ctrl+PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL), nullptr, {{0xE0, 0x84}}},
      {"Ctrl+Pause is Ctrl+Break",
       Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL),
       nullptr,
       {{0, 0}}},
      {"Ctrl+Print Screen",
       Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL),
       nullptr,
       {{0, 0x72}}},
      {"keypad 7 without Num Lock", Key(SDL_SCANCODE_KP_7, SDLK_KP_7), nullptr, {{0, 0x47}}},
      {"keypad 7 with Num Lock", Key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), "7", {{'7', 0x47}}},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), nullptr, {{13, 0xE0}}},
      {"é from a French keyboard", Key(SDL_SCANCODE_2, 0xE9), "\xC3\xA9", {{0x82, 0x03}}},
      {"AltGr+E types the euro, which code page 437 lacks",
       Key(SDL_SCANCODE_E, SDLK_e, KMOD_MODE),
       "\xE2\x82\xAC",
       {}},
      {"AZERTY A key: the layout's letter decides",
       Key(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL),
       nullptr,
       {{1, 0x1E}}},
      {"Pause alone", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), nullptr, {}},
      {"a modifier alone", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), nullptr, {}},
  };
  for (const Case& c : cases) {
    // A fresh map for each case, so that a key with Alt or Ctrl that came without text, such as
    // Alt+1, cannot affect the text of a later case.
    SdlKeyMap map;
    // The whole sequence is compared, so a surplus pair, for instance from text that should have
    // been dropped, fails as surely as a missing one.
    EXPECT_EQ(Press(map, c.keysym, c.text), c.keys) << c.what;
  }
}

// A key press can carry a window action and a pair at once. The program still receives {0, 0x1C},
// the same pair as in the table above, while the window is asked to change.
TEST(SdlKeyMap, AltEnterAsksForFullscreenAndStillGivesItsKey) {
  SdlKeyMap map;
  const KeyPress press = map.OnKeyDown(Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  EXPECT_EQ(press.action, WindowAction::kToggleFullscreen);
  // Ends the test here if there is no pair, since the next line dereferences the optional.
  ASSERT_TRUE(press.key.has_value());
  EXPECT_EQ(*press.key, (KeyPair{0, 0x1C}));
  // The same map is used right after Alt+Enter, so this also shows that the action does not linger
  // into the next press.
  EXPECT_EQ(map.OnKeyDown(Key(SDL_SCANCODE_RETURN, SDLK_RETURN)).action, WindowAction::kNone);
}

TEST(SdlKeyMap, PrintScreenSavesAScreenshotAndGivesNoKey) {
  SdlKeyMap map;
  const KeyPress press = map.OnKeyDown(Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN));
  EXPECT_EQ(press.action, WindowAction::kSaveScreenshot);
  EXPECT_FALSE(press.key.has_value());
  // With Ctrl the key belongs to the program, which gets {0, 0x72} in the table above, so no
  // screenshot may be asked for.
  EXPECT_EQ(map.OnKeyDown(Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL)).action,
            WindowAction::kNone);
}

// The drop has to be used up by the text it was meant for. If it stayed set after Alt+A, the "b"
// that follows would vanish as well.
TEST(SdlKeyMap, TextFollowingAKeyWithAltIsDroppedOnlyOnce) {
  SdlKeyMap map;
  EXPECT_EQ(Press(map, Key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), "a"),
            (std::vector<KeyPair>{{0, 0x1E}}));
  // Text that comes without a key event (an input method) is typed.
  EXPECT_EQ(map.OnText("b"), (std::vector<KeyPair>{{'b', 0}}));
}

// A repeat arrives as further key and text events with no release between them. Down is
// interleaved on the same map to show that the scan codes do not mix: each 'a' must carry 0x1E
// again, not the 0x50 of the Down before it.
TEST(SdlKeyMap, KeyRepeatTypesTheKeyAgain) {
  SdlKeyMap map;
  std::vector<KeyPair> typed;
  for (int k = 0; k < 3; ++k) {
    for (const KeyPair& key : Press(map, Key(SDL_SCANCODE_A, SDLK_a), "a")) typed.push_back(key);
    for (const KeyPair& key : Press(map, Key(SDL_SCANCODE_DOWN, SDLK_DOWN))) typed.push_back(key);
  }
  EXPECT_EQ(typed,
            (std::vector<KeyPair>{
                {'a', 0x1E}, {0xE0, 0x50}, {'a', 0x1E}, {0xE0, 0x50}, {'a', 0x1E}, {0xE0, 0x50}}));
}

TEST(DecodeUtf8, ReadsEveryLengthAndReplacesWhatIsMalformed) {
  // One sequence each of one, two, three and four bytes. For \xC3\xA9 the payload bits are 3 and
  // 0x29, so 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::vector<char32_t>{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));
  // A lead byte with nothing after it gives one replacement and must not cause a read past the
  // end.
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<char32_t>{0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));  // overlong '/'
  // These bytes would spell U+D800, a surrogate, which UTF-8 does not allow. Each of the three is
  // replaced separately.
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::vector<char32_t>{0xFFFD, 0xFFFD, 0xFFFD}));
  // 0x28 is no continuation byte, so only \xE2 is replaced and the '(' is read in its own right.
  // The \xA1 left over is a stray continuation.
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), (std::vector<char32_t>{0xFFFD, U'(', 0xFFFD}));
}

TEST(TypedCharacter, GivesCodePage437AndDropsWhatThePcLacks) {
  EXPECT_EQ(TypedCharacter(U'A'), 0x41);
  EXPECT_EQ(TypedCharacter(U'\u00E9'), 0x82);  // é
  EXPECT_EQ(TypedCharacter(U'\u00AB'), 0xAE);  // «
  EXPECT_EQ(TypedCharacter(U'\u00BB'), 0xAF);  // »
  EXPECT_EQ(TypedCharacter(U'\u00C7'), 0x80);  // Ç
  EXPECT_FALSE(TypedCharacter(U'\u20AC').has_value());
  // Control characters are refused as text, since keys such as Enter already give their pair from
  // the key event. U+FFFD is refused too, so malformed bytes decoded by DecodeUtf8 type nothing.
  EXPECT_FALSE(TypedCharacter(U'\r').has_value());
  EXPECT_FALSE(TypedCharacter(0x7F).has_value());
  EXPECT_FALSE(TypedCharacter(0xFFFD).has_value());
}

}  // namespace
}  // namespace ripple
